// Who else hears how the installation run goes: the unattended run's report on stderr. The
// run thread calls the observer; with none set nothing is called.
#pragma once

#include <cstdint>

namespace pmsfx {

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // Package k of n (its header name) is about to be copied; payload_file describes it.
  virtual void package_started(int k, int n, const char* name) = 0;
  // A file of the run was written whole and closed (bytes long).
  virtual void file_written(std::uint64_t bytes) = 0;
  // The package's extraction has ended, completed or not.
  virtual void package_ended() = 0;
};

// Not owned; null removes it. Set it before a run starts.
void set_run_observer(RunObserver* observer);
RunObserver* run_observer();

}  // namespace pmsfx
