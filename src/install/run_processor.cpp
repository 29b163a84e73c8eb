/*
 * Moves the run thread and the noted window thread onto one processor through Linux affinity masks
 * and puts both masks back afterwards. The constructor fills the shared record pinned, which the
 * destructor and the two helper functions consult. note_window_thread must have run first, or
 * nothing is pinned.
 */
#include "install/run_processor.h"

#include <sched.h>
#include <unistd.h>

#include <atomic>

#include "platform/pm/pm_threads.h"

namespace pmsfx {
namespace {

std::atomic<pid_t> window_thread{0};

struct Pinned {
  bool active = false;
  int cpu = -1;
  cpu_set_t run_before;
  cpu_set_t window_before;
};
Pinned pinned;

}  // namespace

void note_window_thread() { window_thread = gettid(); }

SharedProcessor::SharedProcessor() {
  const pid_t window = window_thread;
  const int cpu = sched_getcpu();
  if (window == 0 || window == gettid() || cpu < 0) return;
  if (sched_getaffinity(0, sizeof pinned.run_before, &pinned.run_before) != 0 ||
      sched_getaffinity(window, sizeof pinned.window_before, &pinned.window_before) != 0 ||
      CPU_COUNT(&pinned.window_before) < 2)
    return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  if (sched_setaffinity(window, sizeof one, &one) != 0) return;
  if (sched_setaffinity(0, sizeof one, &one) != 0) {
    // Both threads move or neither does: the window thread's move is undone here.
    sched_setaffinity(window, sizeof pinned.window_before, &pinned.window_before);
    return;
  }
  pinned.active = true;
  pinned.cpu = cpu;
  pm_set_wait_spin(false);
}

SharedProcessor::~SharedProcessor() {
  if (!pinned.active) return;
  pinned.active = false;
  pm_set_wait_spin(true);
  sched_setaffinity(window_thread, sizeof pinned.window_before, &pinned.window_before);
  sched_setaffinity(0, sizeof pinned.run_before, &pinned.run_before);
}

bool run_has_spare_processor() {
  // While pinned, the thread's own mask holds a single processor, so the saved mask is counted
  // instead.
  if (pinned.active) return CPU_COUNT(&pinned.run_before) >= 2;
  cpu_set_t mine;
  return sched_getaffinity(0, sizeof mine, &mine) == 0 && CPU_COUNT(&mine) >= 2;
}

void leave_shared_processor() {
  if (!pinned.active) return;
  cpu_set_t others = pinned.run_before;
  CPU_CLR(pinned.cpu, &others);
  // The system refuses an empty mask, so without another processor the thread stays on the shared
  // one.
  if (CPU_COUNT(&others) > 0) sched_setaffinity(0, sizeof others, &others);
}

}  // namespace pmsfx
