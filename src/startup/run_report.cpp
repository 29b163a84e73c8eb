/*
 * Reports an unattended run on stderr while it copies and once more as the program ends.
 * start_run_report registers one static object as run observer; the observer calls update its
 * counters and draw the line, and the exit hook prints the totals through summary. The count of a
 * package starts again with each package, while files_ and bytes_ run on over the whole run.
 */
#include "startup/run_report.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/messages.h"
#include "install/run_observer.h"
#include "payload/payload_reader.h"

namespace pmsfx {
namespace {

class StderrRunReport : public RunObserver {
 public:
  void package_started(int k, int n, const char* name) override {
    k_ = k;
    n_ = n;
    name_ = name ? name : "";
    package_files_ = 0;
    if (terminal_) draw("\r");
  }
  void file_written(std::uint64_t bytes) override {
    ++files_;
    bytes_ += bytes;
    ++package_files_;
    if (terminal_) draw("\r");
  }
  void package_ended() override {
    draw(terminal_ ? "\r" : "");
    std::fputc('\n', stderr);
  }

  void summary(int code) const {
    const unsigned long long files = files_.load();
    std::fprintf(
        stderr, "pmsfx-stub: unattended run ended: %llu file%s copied (%llu bytes), exit code %d\n",
        files, files == 1 ? "" : "s", static_cast<unsigned long long>(bytes_.load()), code);
  }

 private:
  // "package 1 of 3 (Program files): 4 files, 80%", the share of the package's entries
  // reached, as the progress slider shows it.
  void draw(const char* start) const {
    const int entries = payload_file.package_file_count;
    const int done = payload_file.files_done;
    // The long long factor keeps 100 * done from overflowing int. The division rounds down, so 2
    // of 3 shows 66%, and a package without entries shows 100%.
    const int percent = entries > 0 ? static_cast<int>(100LL * done / entries) : 100;
    std::fprintf(stderr, "%spmsfx-stub: package %d of %d (%s): %d file%s, %d%%", start, k_, n_,
                 name_.c_str(), package_files_, package_files_ == 1 ? "" : "s", percent);
    std::fflush(stderr);
  }

  const bool terminal_ = isatty(STDERR_FILENO) == 1;
  int k_ = 0, n_ = 0, package_files_ = 0;
  std::string name_;
  // Atomic so that summary can read the totals on a thread other than the copying one.
  std::atomic<std::uint64_t> files_{0}, bytes_{0};
};

StderrRunReport* report = nullptr;

}  // namespace

void start_run_report() {
  static StderrRunReport the_report;
  // Set before the hook is registered, since the hook dereferences it.
  report = &the_report;
  set_run_observer(report);
  set_exit_report([](int code) { report->summary(code); });
}

}  // namespace pmsfx
