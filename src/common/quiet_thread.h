// Helper threads that leave the program's signals to its other threads.
#pragma once

#include <functional>
#include <thread>

namespace pmsfx {

// Starts body on a thread that blocks every signal (an interrupt or a termination still
// reaches the thread that handles it). Not joinable when no thread could be started.
std::thread start_quiet_thread(std::function<void()> body);

}  // namespace pmsfx
