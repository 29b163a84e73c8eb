// The live display: every visible top-level window of the Presentation Manager stand-in shown
// as an X11 window a person can use.
//
// One display thread owns the X connection and does all Xlib and cairo-xlib work. It never
// waits on a PM thread: it asks a window's own thread to render the window (the paint routines
// run there, on WM_PAINT), then copies the finished surface into the X window. Mouse and
// keyboard input reaches the window on its own thread, in order, where PM delivers input
// (after posted messages, before paints), as the PM input messages the controls handle:
// WM_BUTTON1DOWN/UP/DBLCLK and WM_BUTTON2DOWN/UP with PM coordinates (origin lower left) to
// the window under the pointer, WM_CHAR to the focus window. A close from the window manager
// is posted to the frame as WM_CLOSE; a resize reaches the frame as WinSetWindowPos on its own
// thread, so WM_SIZE flows as usual.
//
// Without an open display the stand-in is headless: nothing here runs and nothing changes.
#pragma once

#include <string>

#include "platform/pm/pm.h"

namespace pmsfx {

// Connects to the X server `display_name` (null or empty: $DISPLAY), sets the screen size
// that WinQuerySysValue reports, leaves headless mode and starts the display thread. Windows
// already visible appear at once. False, with the reason in `reason`, when there is no X
// server to talk to (nothing is changed then).
bool pm_display_open_x11(std::string& reason, const char* display_name = nullptr);

// Stops the display thread, destroys the X windows and closes the connection. Safe to call
// when no display is open. Headless mode is not restored: message boxes keep waiting for a
// person, as they did while the display was open.
void pm_display_close();

// Whether an X display is open.
bool pm_display_open();

// The X window (an XID) that shows the top-level window `top`, 0 when there is none (no
// display, not a visible top-level window, or not mapped yet). For tests and tools.
unsigned long pm_display_x_window(HWND top);

// Blocks until the display has shown everything PM asked of it so far: every visible top-level
// window has its X window with the current size and title, mapped, and its latest rendering
// copied in. False after `timeout_ms` or when no display is open. For tests.
bool pm_display_wait_settled(long timeout_ms = 10000);

}  // namespace pmsfx
