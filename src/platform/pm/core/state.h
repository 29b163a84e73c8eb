// The window core's process-wide state: windows, classes, threads and their queues.
//
// One mutex guards all of it. Window procedures are never called with the mutex held, so a
// procedure may call any Win function; code that looks a window up under the mutex copies
// what it needs before unlocking. Window records stay put until the window is destroyed and
// handles are never reused, so a stale handle simply finds nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/pm/core/window_internal.h"
#include "platform/pm/pm.h"

namespace pmsfx::pmcore {

struct ThreadRec;

struct ClassInfo {
  std::string name;
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG window_words = 0;  // bytes
};

// A message sent from another thread, waiting in the target thread's record.
struct SentMessage {
  HWND hwnd = 0;
  ULONG msg = 0;
  MPARAM mp1 = nullptr;
  MPARAM mp2 = nullptr;
  MRESULT result = nullptr;
  bool done = false;
  ThreadRec* sender = nullptr;
};

// Per-thread anchor block and message queue. Created on first use by a thread, so threads
// without a queue (an automation thread) can still send.
struct ThreadRec {
  std::thread::id tid;
  HAB hab = 0;
  HMQ hmq = 0;
  std::deque<QMSG> posted;
  std::deque<SentMessage*> incoming;
  std::deque<std::function<void()>> calls;  // pm_call_on_window_thread, oldest first
  std::condition_variable cv;               // a post, a send or a reply for this thread
  std::atomic<std::uint64_t> wakes{0};      // bumped with every `cv` signal (wake_locked)
  bool blocked_in_getmsg = false;
  int in_send = 0;               // sent messages from other threads being processed now
  bool waiting_on_send = false;  // in WinSendMsg, waiting for another thread to handle it
  ERRORID last_error = 0;
};

// Dismissal state of a dialog; shared with the modal loop that waits on it.
struct DialogState {
  bool dismissed = false;
  ULONG result = 0;
  bool in_modal_loop = false;
};

struct Window {
  HWND hwnd = 0;
  std::shared_ptr<ClassInfo> cls;
  PFNWP proc = nullptr;
  ULONG style = 0;
  USHORT id = 0;
  HWND parent = 0;
  HWND owner = 0;
  std::vector<HWND> children;  // top of the z-order first
  LONG x = 0, y = 0, cx = 0, cy = 0;
  std::string text;
  std::vector<ULONG> words;
  std::vector<void*> ptrs;
  std::vector<std::pair<ULONG, std::vector<BYTE>>> presparams;
  ThreadRec* thread = nullptr;  // null for the desktop and object windows
  bool destroying = false;
  std::shared_ptr<void> control_state;
  // Painting: `invalid` until validated; `paint_pending` until WM_PAINT was handed out.
  bool invalid = false;
  bool paint_pending = false;
  // pm_invalidate_at_most: when it last invalidated the window, and whether it owes it a
  // repaint that came too soon after that one.
  std::chrono::steady_clock::time_point last_paced_invalidation{};
  bool repaint_owed = false;
  RECTL invalid_rect{};
  std::shared_ptr<WindowSurface> surface;
  // Frames.
  bool std_frame = false;  // made with frame creation flags: lays out its frame controls
  ULONG frame_flags = 0;
  HPOINTER icon = 0;
  bool has_restore = false;
  LONG restore_x = 0, restore_y = 0, restore_cx = 0, restore_cy = 0;
  // Dialogs and message boxes.
  std::shared_ptr<DialogState> dialog;
  bool message_box = false;
};

struct Global {
  std::mutex m;
  std::unordered_map<HWND, std::unique_ptr<Window>> windows;
  std::unordered_map<std::string, std::shared_ptr<ClassInfo>> classes;
  std::unordered_map<std::thread::id, ThreadRec*> threads;
  std::unordered_map<HENUM, std::vector<HWND>> enums;
  std::condition_variable changed;  // any thread went idle, a window appeared or went
  std::uint64_t change_count = 0;   // bumped with every `changed` signal
  std::uint32_t next_handle = 0x80000010u;
  std::uint32_t next_hab = 1;
  std::uint32_t next_hmq = 0x10000u;
  std::uint32_t next_enum = 1;
  HWND focus = 0;
  HWND active = 0;
  HWND sysmodal = 0;
  LONG screen_cx = 1024;
  LONG screen_cy = 768;
  bool headless = true;
  DisplayListener display_listener = nullptr;
};

Global& g();

// Signals `changed` (under the mutex); waiters compare change_count to miss nothing.
inline void notify_changed_locked() {
  ++g().change_count;
  g().changed.notify_all();
  if (g().display_listener) g().display_listener(0);
}

// Signals t's `cv` (under the mutex): a post, a send, a reply or a call for it.
inline void wake_locked(ThreadRec* t) {
  t->wakes.fetch_add(1, std::memory_order_release);
  t->cv.notify_all();
}

// Invalidates t's windows that owe a repaint (pm_invalidate_at_most); true when there was one.
bool invalidate_owed_locked(ThreadRec* t);

// Waits on the caller's own `cv` (under the mutex, released meanwhile) until wake_locked
// signals it. A reply or the next message between two threads usually comes soon, so the
// caller first watches `wakes` for a moment without the mutex (spinning, or yielding its
// processor where it shares one with the other thread) and sleeps only when nothing came: a
// round trip then costs no futex call on either side.
// With announce_idle the thread signals `changed` right before it sleeps, so that watchers
// of idleness wake only for a thread that really went to sleep, not between two messages.
void wait_for_wake(std::unique_lock<std::mutex>& lock, ThreadRec* me, bool announce_idle = false);

// Tells the display that the look of the top-level window containing `w` changed.
void notify_display_locked(const Window* w);

// Runs the oldest pm_call_on_window_thread call queued for `t` (the caller's own record);
// unlocks while it runs. Returns false when there was none.
bool run_one_call(std::unique_lock<std::mutex>& lock, ThreadRec* t);

// The calling thread's record, created on first use.
ThreadRec* self();

// Look-ups under the mutex.
Window* find_locked(HWND hwnd);
// The same, but a handle naming no window sets PMERR_INVALID_HWND for the caller.
Window* find_or_fail_locked(HWND hwnd);
// A window of a running thread (not the desktop, the object window or a window whose thread
// ended); otherwise nullptr, with PMERR_INVALID_HWND set.
Window* find_live_or_fail_locked(HWND hwnd);
ThreadRec* thread_of_hmq_locked(HMQ hmq);
ThreadRec* thread_of_hab_locked(HAB hab);
bool visible_locked(const Window* w);  // itself and every ancestor up to the desktop
HWND top_level_locked(HWND hwnd);

// Error of the calling thread, for WinGetLastError.
void set_error(ULONG code);
void set_error_locked(ULONG code);

// Marks the window (and, when asked, its descendants) invalid: WinGetMsg produces WM_PAINT.
void invalidate_locked(Window* w, bool children);

// Handles the oldest message another thread sent to `t` (the caller's own record); unlocks
// while the procedure runs. Returns false when there was none.
bool process_one_sent(std::unique_lock<std::mutex>& lock, ThreadRec* t);

// Whether a thread is idle: blocked in WinGetMsg with nothing to deliver.
bool thread_idle_locked(const ThreadRec* t);

// Frame helpers (frame.cpp).
MRESULT EXPENTRY frame_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void register_core_classes();
LONG frame_border_locked(const Window* frame);

// Destroys every window the calling thread owns (its queue is going away).
void destroy_thread_windows(ThreadRec* t);

}  // namespace pmsfx::pmcore
