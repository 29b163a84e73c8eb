/*
 * Hands out indices to worker threads while the calling thread consumes the results in order. The
 * index counter, the stop flag and the state of each index are shared under one mutex, and a
 * condition variable wakes the consumer when a state changes. A failure on either side sets the
 * flag, which ends the handing out; items already started run to their end.
 */
#include "ordered_jobs.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace pmsfx::build {

bool run_ordered(std::size_t count, unsigned jobs, const std::function<bool(std::size_t)>& produce,
                 const std::function<bool(std::size_t)>& consume) {
  if (jobs <= 1 || count <= 1) {
    for (std::size_t i = 0; i < count; ++i)
      if (!produce(i) || !consume(i)) return false;
    return true;
  }
  enum : char { kPending, kDone, kFailed };
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<char> state(count, kPending);
  std::size_t next = 0;
  bool stop = false;
  auto worker = [&] {
    for (;;) {
      std::size_t i;
      {
        std::lock_guard lock(mutex);
        if (stop || next == count) return;
        i = next++;
      }
      // Runs without the lock, or the threads would work one at a time.
      const bool ok = produce(i);
      {
        std::lock_guard lock(mutex);
        state[i] = ok ? kDone : kFailed;
        if (!ok) stop = true;
      }
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < std::min<std::size_t>(jobs, count); ++k) threads.emplace_back(worker);
  bool ok = true;
  for (std::size_t i = 0; i < count && ok; ++i) {
    {
      std::unique_lock lock(mutex);
      // An index never started (the work stopped before it) is a failure too.
      changed.wait(lock, [&] { return state[i] != kPending || (stop && i >= next); });
      if (state[i] != kDone) {
        ok = false;
        break;
      }
    }
    if (!consume(i)) {
      std::lock_guard lock(mutex);
      stop = true;
      ok = false;
    }
  }
  if (!ok) {
    std::lock_guard lock(mutex);
    stop = true;
  }
  // The workers use this function's locals by reference, so they must end before it returns.
  for (std::thread& t : threads) t.join();
  return ok;
}

}  // namespace pmsfx::build
