// Process-wide state of the one installation in progress, shared between the run thread
// and the main thread. Each value is written by one thread and read by the other.
#pragma once

#include <atomic>

namespace pmsfx {

// 0 none, 1 running, 2 failed or cancelled, 3 completed.
inline std::atomic<int> install_state{0};
// 0 none, 1 error, 2 cancelled by the user.
inline std::atomic<int> abort_reason{0};

}  // namespace pmsfx
