// Automation agent: looks at the windows of the running program and acts on them as a user
// would, from another thread (a test, or the response-file player). Every action goes through
// the target control's own procedure (sent to the window's thread), so the notifications the
// program sees are the real ones. All functions are safe to call from any thread that does
// not own the windows it acts on; they need no message queue of their own.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pm/dialogs/automation.h"
#include "platform/pm/pm.h"

namespace pmsfx::agent {

using Timeout = std::chrono::milliseconds;
inline constexpr Timeout kDefaultTimeout{10000};

// One window as a user would describe it. `rect` is in screen coordinates (lower-left
// origin); `state` is the control's own state in words ("checked", "selected=0,2",
// "arm=37/200", "records=3" ...), empty for windows without one.
struct WindowInfo {
  HWND hwnd = 0;
  std::string class_name;
  USHORT id = 0;
  std::string text;
  ULONG style = 0;
  bool visible = false;
  bool enabled = false;
  RECTL rect{};
  std::string state;
  std::vector<WindowInfo> children;  // top of the z-order first
};

// Top-level windows (children of the desktop), top of the z-order first.
std::vector<HWND> top_level_windows();
// The window and, when asked, its whole tree.
WindowInfo describe(HWND hwnd, bool with_children = true);
// Indented text, one window a line: class, id, "text", style, flags, rectangle, state.
std::string format_tree(const WindowInfo& info);
// Every top-level window's tree, formatted.
std::string dump_windows();

// Finds the first window in the tree under `root` (itself included; 0 = every top-level
// window) whose class and, where given, id and text match. Visible or not.
HWND find_window(HWND root, std::string_view class_name, std::optional<USHORT> id = std::nullopt,
                 std::optional<std::string_view> text = std::nullopt);
// The top-level frame whose title is `title`, or 0.
HWND find_frame(std::string_view title);

// Waits until the thread that owns `hwnd` is idle: its queue is empty, no paint is pending
// and it is blocked in WinGetMsg (its main loop or a modal loop). False on timeout or when the
// window is gone.
bool wait_idle(HWND hwnd, Timeout timeout = kDefaultTimeout);
// Waits until every thread that has a message queue is idle; false on timeout.
bool wait_all_idle(Timeout timeout = kDefaultTimeout);
// True when every thread that has a message queue waits for input: idle as above, or
// waiting in WinSendMsg for another thread (which then must be idle itself, or waiting in
// turn). A snapshot: a thread between two sends may look so for a moment.
bool all_waiting_for_input();
// Waits until a window matching `match` exists anywhere under the desktop; 0 on timeout.
HWND wait_for_window(const std::function<bool(const WindowInfo&)>& match,
                     Timeout timeout = kDefaultTimeout);

// Input. Each returns false when the window is not there, not of the right class, hidden or
// disabled, or outside the system-modal window while one is up.
bool press(HWND button);                                          // a click: BM_CLICK
bool type_text(HWND entry, std::string_view text);                // WM_CHAR per character
bool press_key(HWND hwnd, USHORT virtual_key);                    // WM_CHAR with KC_VIRTUALKEY
bool select_list_item(HWND list, int index, bool select = true);  // LM_SELECTITEM
// A spin button's values in order (its array or its limits' numbers; empty with neither),
// and the choice of one by its place from 0 (with neither, the number itself).
std::vector<std::string> spin_values(HWND spin);
bool select_spin_value(HWND spin, int index);
bool select_record(HWND container, PRECORDCORE record);  // emphasis, selected
bool enter_record(HWND container, PRECORDCORE record);   // select, then Enter
bool close_window(HWND frame);                           // system menu Close

// Message boxes, as the dialog manager reports them (dialogs/automation.h). `buttons` are
// the MBID_ ids of its push buttons in order.
using MessageBoxInfo = pmdlg::MessageBoxInfo;
// The most recently opened message box still open, if any.
std::optional<MessageBoxInfo> open_message_box();
// Waits for a message box to be open; nullopt on timeout.
std::optional<MessageBoxInfo> wait_for_message_box(Timeout timeout = kDefaultTimeout);
// Presses the button `mbid` of the open message box (waiting for one up to `timeout`).
bool answer_message_box(ULONG mbid, Timeout timeout = kDefaultTimeout);

// Answerers (dialogs/automation.h) are consulted on the box's own thread when it opens; with
// nullopt the box stays open for answer_message_box.
using MessageBoxAnswerer = pmdlg::MessageBoxAnswerer;
void set_message_box_answerer(MessageBoxAnswerer answerer);
void clear_message_box_answerer();
// Convenience: answer the next boxes with these ids, in order; after them, boxes stay open.
void queue_message_box_answers(std::vector<ULONG> answers);

// Dialogs: presses the push button `id` of the dialog window `dialog`.
bool answer_dialog(HWND dialog, USHORT id);

// Dialog answerers (dialogs/automation.h) are consulted when a dialog enters its modal loop;
// with nullopt the dialog stays with the program and the agent.
using DialogAnswerer = pmdlg::DialogAnswerer;
void set_dialog_answerer(DialogAnswerer answerer);
void clear_dialog_answerer();

}  // namespace pmsfx::agent
