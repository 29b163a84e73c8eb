/*
 * Turns blocked signals into plain function calls on one detached thread, which loops in sigwait
 * for the life of the process. After each call the thread raises handled_count, and
 * raise_process_signal sleeps until that count moves.
 */
#include "platform/cp/host_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

namespace pmsfx {
namespace {

std::atomic<bool> running{false};
HostSignalFunction handler = nullptr;
std::mutex handled_mutex;
std::condition_variable handled_changed;
unsigned long handled_count = 0;

sigset_t watched_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

void watch(sigset_t set) {
  for (;;) {
    int signal_number = 0;
    if (sigwait(&set, &signal_number) != 0) continue;
    handler(signal_number);
    {
      std::lock_guard lock(handled_mutex);
      ++handled_count;
    }
    handled_changed.notify_all();
  }
}

}  // namespace

bool start_signal_watch(HostSignalFunction on_signal) {
  // Once running, a further call returns true and keeps the first function.
  if (running || on_signal == nullptr) return running;
  sigset_t set = watched_set();
  sigset_t previous;
  // Blocked before the thread is created, because a new thread inherits its creator's mask.
  if (pthread_sigmask(SIG_BLOCK, &set, &previous) != 0) return false;
  handler = on_signal;
  try {
    std::thread(watch, set).detach();
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return false;
  }
  running = true;
  return true;
}

bool signal_watch_running() { return running; }

void raise_process_signal(int signal_number) {
  sigset_t set = watched_set();
  // Nothing counts an unwatched signal, so waiting for one would never end.
  const bool watched = running && sigismember(&set, signal_number) == 1;
  unsigned long before = 0;
  if (watched) {
    std::lock_guard lock(handled_mutex);
    // Read before kill; read afterwards, it could already include this signal.
    before = handled_count;
  }
  kill(getpid(), signal_number);
  if (!watched) return;
  std::unique_lock lock(handled_mutex);
  handled_changed.wait(lock, [&] { return handled_count > before; });
}

}  // namespace pmsfx
