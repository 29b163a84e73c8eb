// The builder's ordered jobs: work made on several threads, taken up in its order.
#include "ordered_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace pmsfx::build {
namespace {

// Items of uneven cost (later ones quicker, so they finish first), every job count.
TEST(OrderedJobs, ConsumesInOrderWhateverOrderTheyFinishIn) {
  for (unsigned jobs : {1u, 2u, 4u, 9u}) {
    SCOPED_TRACE(jobs);
    constexpr std::size_t kCount = 8;
    std::vector<int> made(kCount, 0);
    std::vector<std::size_t> taken;
    std::atomic<int> running{0}, most{0};
    std::atomic<bool> second_started{false};
    bool overlapped = false;
    auto produce = [&](std::size_t i) {
      int now = ++running;
      for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
      }
      if (i == 1) second_started = true;
      // With more than one job the second item starts while the first is still being made
      // (the wait is only a guard against a hang).
      if (i == 0 && jobs > 1) {
        for (int k = 0; k < 10000 && !second_started; ++k)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        overlapped = second_started;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2 * (kCount - i)));
      made[i] = static_cast<int>(i) * 10;
      --running;
      return true;
    };
    auto consume = [&](std::size_t i) {
      EXPECT_EQ(made[i], static_cast<int>(i) * 10) << "consumed before it was made";
      taken.push_back(i);
      return true;
    };
    ASSERT_TRUE(run_ordered(kCount, jobs, produce, consume));
    EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_LE(most.load(), static_cast<int>(std::min<std::size_t>(jobs, kCount)));
    if (jobs > 1) {
      EXPECT_TRUE(overlapped) << "the items did not run side by side";
    }
  }
}

// A failure, in making or in taking up, stops the work: nothing after it is taken up, and
// every item started has finished when run_ordered returns.
TEST(OrderedJobs, AFailureStopsWhatComesAfterIt) {
  for (unsigned jobs : {1u, 3u}) {
    for (bool in_consume : {false, true}) {
      SCOPED_TRACE(std::to_string(jobs) + (in_consume ? " consume" : " produce"));
      constexpr std::size_t kCount = 20, kFailing = 4;
      std::vector<std::atomic<bool>> started(kCount), finished(kCount);
      std::vector<std::size_t> taken;
      auto produce = [&](std::size_t i) {
        started[i] = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        finished[i] = true;
        return in_consume || i != kFailing;
      };
      auto consume = [&](std::size_t i) {
        taken.push_back(i);
        return !in_consume || i != kFailing;
      };
      EXPECT_FALSE(run_ordered(kCount, jobs, produce, consume));
      const std::size_t last_taken = in_consume ? kFailing : kFailing - 1;
      ASSERT_EQ(taken.size(), last_taken + 1);
      for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], i);
      for (std::size_t i = 0; i < kCount; ++i) EXPECT_EQ(started[i], finished[i]) << i;
    }
  }
}

}  // namespace
}  // namespace pmsfx::build
