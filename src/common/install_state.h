// The state of the installation in progress, as the layers under the run reach it.
#pragma once

#include "common/installation.h"

namespace pmsfx {

// Marks a running installation as failed by an error it has not shown a box of its own for
// (a damaged archive): the run ends with "Error unpacking files, Installer may be corrupt!".
// Nothing when no run is in progress or it has already failed.
inline void fail_running_installation(Installation& installation) {
  if (installation.state != 1) return;
  installation.abort_reason = 1;
  installation.state = 2;
}
inline void fail_running_installation() { fail_running_installation(current_installation()); }

}  // namespace pmsfx
