/*
 * Holds one process-wide observer pointer in an atomic, so threads can set and read it without a
 * lock.
 */
#include "install/run_observer.h"

#include <atomic>

namespace pmsfx {
namespace {

std::atomic<RunObserver*> observer{nullptr};

}  // namespace

void set_run_observer(RunObserver* o) { observer = o; }

RunObserver* run_observer() { return observer.load(); }

}  // namespace pmsfx
