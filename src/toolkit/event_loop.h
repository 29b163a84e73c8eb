// The toolkit's message loop, its top-level windows and the window procedure of their clients.
//
// The client procedure hands every message to the program's hook first, then does the
// toolkit's own work (layout on WM_SIZE, release of the Box records on WM_DESTROY, a routine
// carried by WM_USER), and falls back to WinDefWindowProc unless the hook claimed the message.
// The toolkit runs on one thread: the one that called bk_init and runs bk_main_loop.
#pragma once

#include <cstdint>

#include "platform/pm/pm.h"

namespace pmsfx {

// The hook: (window, message, first, second) -> 32-bit result; -1 leaves the message to the
// default processing, anything else is the message's result.
using BkHook = std::int32_t (*)(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2);
inline constexpr std::int32_t kHookNotHandled = -1;

// The routine a WM_USER message may carry in its first parameter; it gets the second.
using BkUserRoutine = void (*)(MPARAM);

// Window classes of the toolkit.
inline constexpr const char* kClientClass = "dudevo";        // top-level clients
inline constexpr const char* kSplitBarClass = "vavuriveda";  // registered, never created
inline constexpr ULONG kToolkitWindowWords = 32;

// With a nonzero flag, makes the toolkit's own anchor block and queue. Always registers the
// classes "dudevo" and "vavuriveda" (with the toolkit's anchor, none when the flag is 0).
void bk_init(ULONG create_queue);

// Stores the hook and runs WinGetMsg / WinDispatchMsg until WM_QUIT, with the given anchor or,
// when it is 0, the toolkit's own (whose queue and anchor are then ended after the loop).
void bk_main_loop(HAB anchor, BkHook hook);

// A top-level window: a hidden standard frame (frame style 0) with a "dudevo" client whose
// first window word holds a vertical Box with padding 0. Returns the frame.
HWND bk_window_new(HWND parent, PCSZ title, ULONG frame_flags);
// The window procedure of "dudevo".
MRESULT EXPENTRY client_window_proc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2);
// The window procedure of "vavuriveda".
MRESULT EXPENTRY split_bar_window_proc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2);

// The toolkit's anchor and queue (NULLHANDLE unless bk_init made them), and the hook.
HAB bk_anchor();
HMQ bk_queue();
BkHook bk_hook();
// Sets the hook without running the loop (tests and programs with a loop of their own).
void bk_set_hook(BkHook hook);

}  // namespace pmsfx
