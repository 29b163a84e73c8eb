/*
 * Runs jobs on a fixed set of workers that share one mutex and one condition variable. Workers,
 * submitters and turn takers wait there for different conditions, so a change that may let one of
 * them go on wakes them all.
 */
#include "archive/ace_encode_threads.h"

#include <algorithm>

namespace pmsfx {

EncodeThreads::EncodeThreads(unsigned threads) : threads_(std::max(threads, 1u)) {
  if (threads_ > 1)
    for (unsigned i = 0; i < threads_; ++i) workers_.emplace_back([this] { work(); });
}

EncodeThreads::~EncodeThreads() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void EncodeThreads::take_turn(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return busy_ < threads_; });
  ++busy_;
}

void EncodeThreads::end_turn() {
  {
    std::lock_guard lock(mutex_);
    --busy_;
  }
  changed_.notify_all();
}

void EncodeThreads::submit(std::function<void()> job) {
  if (workers_.empty()) {
    Turn turn(*this);
    job();
    return;
  }
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < threads_; });
    queue_.push_back(std::move(job));
  }
  changed_.notify_all();
}

void EncodeThreads::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] {
      // Stopping does not end a worker while jobs are queued, so the destructor's join comes after
      // the last of them has run.
      return (!queue_.empty() && busy_ < threads_) || (stopping_ && queue_.empty());
    });
    if (queue_.empty()) return;
    std::function<void()> job = std::move(queue_.front());
    queue_.pop_front();
    ++busy_;
    lock.unlock();
    changed_.notify_all();
    job();
    // Frees what the job captured outside the lock and before this thread counts as free again.
    job = nullptr;
    lock.lock();
    --busy_;
    changed_.notify_all();
  }
}

EncodeThreads::Turn::Turn(EncodeThreads& pool) : pool_(pool) {
  std::unique_lock lock(pool_.mutex_);
  pool_.take_turn(lock);
}

EncodeThreads::Turn::~Turn() { pool_.end_turn(); }

}  // namespace pmsfx
