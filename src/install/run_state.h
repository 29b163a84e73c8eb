// The install window of the installation (Installation::install_window) and its controls.
#pragma once

#include "common/installation.h"
#include "platform/pm/pm.h"

namespace pmsfx {

// The install window's control with this id: its direct child, or else the first one found
// in its client's tree (pages pack their controls into boxes inside the client, so the
// status line 358 and the button 258 are never the frame's own children). 0 when none.
HWND install_window_control(ULONG id);

}  // namespace pmsfx
