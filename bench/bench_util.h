// Shared pieces of the benchmark programs: a scratch folder and a reporter that keeps each
// result so the program can print "ours, peer, ratio" lines at the end.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace pmsfx::bench {

// A fresh folder below $TMPDIR (or /tmp), removed at exit of the owning object.
class ScratchDir {
 public:
  ScratchDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/pmsfx-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Console output as usual, and the mean real time per benchmark name (seconds).
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      seconds_[run.benchmark_name()] =
          run.real_accumulated_time / static_cast<double>(run.iterations);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Mean seconds of the benchmark whose name starts with prefix, or 0.
  double seconds(const std::string& prefix) const {
    for (const auto& [name, value] : seconds_)
      if (name.rfind(prefix, 0) == 0) return value;
    return 0;
  }

 private:
  std::map<std::string, double> seconds_;
};

// One line: what, our time, the peer's time, peer / ours (above 1: we are faster).
// Nothing when either was not run (filtered out).
inline void print_ratio(const char* what, double ours, const char* peer_name, double peer) {
  if (ours <= 0 || peer <= 0) return;
  std::printf("%-32s ours %9.2f ms   %-10s %9.2f ms   ratio %.2fx\n", what, ours * 1e3, peer_name,
              peer * 1e3, peer / ours);
}

}  // namespace pmsfx::bench
