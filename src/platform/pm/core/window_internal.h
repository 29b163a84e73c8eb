// What the standard controls, the dialog manager and the painting layer need from the
// window core beyond the public Win calls. Not for programs.
//
// A control class is one window procedure registered with pm_register_system_class. It keeps
// its state in the window's control-state slot (pm_set_control_state in WM_CREATE; the core
// releases it after WM_DESTROY), so the class's window words (QWL_USER and up) stay free for
// programs, as on OS/2. WM_CREATE arrives with mp1 = the control data (pCtlData) and
// mp2 = a PCREATESTRUCT; by then the core has stored style, text, id, position and size.
//
// Conventions the core relies on:
// - Window text lives in the core. WinSetWindowText stores it and then sends
//   WM_SETWINDOWPARAMS (WPM_TEXT) so the procedure can react; WinQueryWindowText sends
//   WM_QUERYWINDOWPARAMS, which WinDefWindowProc answers from the core. A control that edits
//   its text (entry field, MLE) keeps the core's copy current with pm_store_window_text.
// - WM_PAINT: a procedure either validates (WinBeginPaint/WinEndPaint) or passes the message to
//   WinDefWindowProc, which validates. WM_PAINT is produced once per invalidation.
// - Input the automation agent produces, as a user would: a click on a button is BM_CLICK
//   (sent); typing into an entry field or MLE is WM_CHAR (sent, mp1 = MPFROMSH2CH(KC_CHAR, 1,
//   0), mp2 = MPFROM2SHORT(character, 0); keys as KC_VIRTUALKEY with the VK_ code in the
//   high short of mp2); a list box item is LM_SELECTITEM (which notifies LN_SELECT); a container
//   record is CM_SETRECORDEMPHASIS (CRA_SELECTED | CRA_CURSORED) followed by WM_CHAR VK_ENTER
//   (which notifies CN_ENTER). Disabled windows (WinIsWindowEnabled false) get no input.
// - Push buttons post WM_COMMAND(id, MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)) to their owner
//   (pm_post_command); other notifications are WM_CONTROL sent to the owner (pm_notify_owner).
//   A frame passes WM_COMMAND and WM_CONTROL on to its client, or to its own owner when it has
//   no client (box windows), and messages from WM_USER up to its client.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pm/pm.h"

namespace pmsfx {

// The window core's part of WinInitialize: the first call of the process registers the
// core's own classes ("#1" frame, "#4" menu, "#8" scroll bar and "#9" title bar); every call
// gives the calling thread its anchor block and returns it. WinInitialize itself is the
// standard controls' (controls/register.cpp), which register their classes after these.
HAB pm_initialize_core();

// Registers (or replaces) a class of the system; classes are process-wide.
BOOL pm_register_system_class(PCSZ name, PFNWP proc, ULONG class_style, ULONG window_words);

// The control's own state. Set it in WM_CREATE; it lives until the window is gone.
void pm_set_control_state(HWND hwnd, std::shared_ptr<void> state);
void* pm_control_state(HWND hwnd);
template <class T>
T* pm_state(HWND hwnd) {
  return static_cast<T*>(pm_control_state(hwnd));
}

// The core's copy of the window text; storing sends no message.
std::string pm_window_text(HWND hwnd);
void pm_store_window_text(HWND hwnd, std::string_view text);

// Window id (low 16 bits, as OS/2 keeps it), style and owner without going through messages.
USHORT pm_window_id(HWND hwnd);
ULONG pm_window_style(HWND hwnd);
HWND pm_window_owner(HWND hwnd);

// Sends WM_CONTROL(MPFROM2SHORT(id, code), mp2) to the control's owner; 0 when it has none.
MRESULT pm_notify_owner(HWND control, USHORT code, MPARAM mp2);
// Posts WM_COMMAND(id, MPFROM2SHORT(source, pointer)) to the control's owner.
BOOL pm_post_command(HWND control, USHORT source, BOOL pointer);

// Presentation parameter lookup; `inherit` also searches the parent chain, as OS/2 does.
bool pm_query_presparam(HWND hwnd, ULONG id, std::vector<BYTE>& value, bool inherit);
// The font ("9.WarpSans" when nothing is set) and a colour index (`fallback` when unset).
std::string pm_font_name(HWND hwnd);
LONG pm_color_index(HWND hwnd, ULONG id, LONG fallback);

// True when the calling thread created `hwnd`.
bool pm_is_window_thread(HWND hwnd);

// The top-level window (child of the desktop) that contains `hwnd`, or `hwnd` itself.
HWND pm_top_level(HWND hwnd);

// Painting. Each top-level window has one surface, created when it is first asked for; the
// painting layer (a later addition) keeps a Cairo surface in it. Access under `lock`.
struct WindowSurface {
  std::mutex lock;
  int width = 0;
  int height = 0;
  void* cairo_surface = nullptr;               // cairo_surface_t*, owned by the painter
  std::function<void(void*)> release_surface;  // frees cairo_surface when the window goes
  std::uint64_t generation = 0;                // bumped whenever a paint finished
  ~WindowSurface();
};
std::shared_ptr<WindowSurface> pm_window_surface(HWND top_level);

// Whether the window has an invalid area not yet painted, and that area (window coordinates).
bool pm_needs_paint(HWND hwnd);

// Headless mode (the default until a display is attached): message boxes echo to stderr.
bool pm_headless();
void pm_set_headless(bool headless);

// The clipboard's text. A live display mirrors it with the window system's clipboard: it is
// told of every copy (`copied`, with the core's mutex not held) and may take a paste over
// (`paste`: true when it will fetch the window system's clipboard, store it with
// pm_clipboard_store and then send EM_PASTE to `target` on its own thread).
struct ClipboardBridge {
  void (*copied)() = nullptr;
  bool (*paste)(HWND target) = nullptr;
};
void pm_set_clipboard_bridge(ClipboardBridge bridge);
void pm_clipboard_store(std::string text);  // as fetched: no news for the bridge
void pm_clipboard_copy(std::string text);   // a copy in the program
std::string pm_clipboard_text();
// Invalidates the whole window (not its children) unless it was invalidated this way less
// than `interval` ago; then the repaint is owed and made once the interval has passed and
// the window changes again, or as soon as its thread has nothing else to do. A control
// that changes many times a second (a progress slider) repaints at most once an interval
// and always ends showing its last state. Windows are rendered from their state, so a
// picture taken of the window is never behind.
void pm_invalidate_at_most(HWND hwnd, std::chrono::milliseconds interval);

// Ctrl+V and its kin in a control: EM_PASTE now, or once the display has the text.
void pm_clipboard_paste(HWND target);

// Screen size that WinQuerySysValue reports (1024 x 768 unless a display sets another).
void pm_set_screen_size(LONG cx, LONG cy);

// The live display's view of the core. The listener hears of every change it may have to
// show: `top` is the top-level window whose look changed (invalidated, a child destroyed), 0
// for changes of the window set as a whole (a window made, moved, shown, hidden or destroyed;
// a thread gone idle). It is called with the core's mutex held, from any thread, so it must
// not call into PM; it only records and wakes. Null removes it.
using DisplayListener = void (*)(HWND top);
void pm_set_display_listener(DisplayListener listener);

// Runs `call` on the thread that owns `hwnd` when that thread next looks at its queue
// (WinGetMsg, WinPeekMsg, modal loops) and has no posted message left, before any WM_PAINT:
// where PM delivers input. Calls run in the order they were made; the caller does not wait.
// False when the window or its queue is gone; the call is then dropped, as it is when the
// queue goes away before it ran.
bool pm_call_on_window_thread(HWND hwnd, std::function<void()> call);

}  // namespace pmsfx
