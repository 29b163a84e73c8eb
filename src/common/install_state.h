// Process-wide state of the one installation in progress, shared between the run thread
// and the main thread. Each value is written by one thread and read by the other.
#pragma once

#include <atomic>

namespace pmsfx {

// 0 none, 1 running, 2 failed or cancelled, 3 completed.
inline std::atomic<int> install_state{0};
// 0 none, 1 error, 2 cancelled by the user.
inline std::atomic<int> abort_reason{0};

// Marks a running installation as failed by an error it has not shown a box of its own for
// (a damaged archive): the run ends with "Error unpacking files, Installer may be corrupt!".
// Nothing when no run is in progress or it has already failed.
inline void fail_running_installation() {
  if (install_state != 1) return;
  abort_reason = 1;
  install_state = 2;
}

}  // namespace pmsfx
