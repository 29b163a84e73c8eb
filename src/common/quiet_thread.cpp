#include "common/quiet_thread.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>

namespace pmsfx {

std::thread start_quiet_thread(std::function<void()> body) {
  // The new thread inherits the mask in force while it is created.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  std::thread thread;
  try {
    thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return thread;
}

}  // namespace pmsfx
