// Threads that encode archive segments, shared by every encoder that is given them: the
// builder encodes several packages at once, and the segments of all of them together never
// occupy more than the given number of threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pmsfx {

class EncodeThreads {
 public:
  // With one thread, jobs run on the thread that submits them.
  explicit EncodeThreads(unsigned threads);
  // Waits for the jobs already submitted.
  ~EncodeThreads();
  EncodeThreads(const EncodeThreads&) = delete;
  EncodeThreads& operator=(const EncodeThreads&) = delete;

  unsigned threads() const { return threads_; }
  // Queues job for the next free thread; waits while as many jobs as there are threads
  // already wait in the queue, so that what they hold stays bounded.
  void submit(std::function<void()> job);

  // Work done on a caller's own thread that counts as one of the threads while it lasts.
  class Turn {
   public:
    explicit Turn(EncodeThreads& pool);
    ~Turn();
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

   private:
    EncodeThreads& pool_;
  };

 private:
  void work();
  void take_turn(std::unique_lock<std::mutex>& lock);
  void end_turn();

  const unsigned threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  unsigned busy_ = 0;  // threads encoding, workers and callers' turns together
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace pmsfx
