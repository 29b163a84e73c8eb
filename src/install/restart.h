// Asking the system to restart, through the restart driver's device.
#pragma once

namespace pmsfx {

// Sends the restart request to \DEV\DOS$. When the system restarts the call does not come
// back; when the device is missing or refuses, it returns and nothing is reported.
void restart_system();

}  // namespace pmsfx
