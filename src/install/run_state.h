// State of the installation run that the main thread and the run thread share.
#pragma once

#include <atomic>

#include "platform/pm/pm.h"

namespace pmsfx {

// The page's top-level window that receives WM_USER (progress) and WM_USER + 1 (end of
// run); its child 258 is disabled while the overwrite question is open. Set by the page
// on the main thread, read by the run thread.
inline std::atomic<HWND> install_window{0};
// The slider that shows the progress of the current package.
inline std::atomic<HWND> progress_slider{0};
// Page script to run after a completed run, set before the run thread starts.
inline char next_page[100] = {};

// The install window's control with this id: its direct child, or else the first one found
// in its client's tree (pages pack their controls into boxes inside the client, so the
// status line 358 and the button 258 are never the frame's own children). 0 when none.
HWND install_window_control(ULONG id);

}  // namespace pmsfx
