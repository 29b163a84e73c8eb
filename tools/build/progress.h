// A progress bar on stderr for long work; silent when stderr is not a terminal or when
// the user asked for quiet.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace pmsfx::build {

class ProgressBar {
 public:
  ProgressBar(std::uint64_t total, std::string label, bool quiet);
  ~ProgressBar();
  void update(std::uint64_t done);
  // Clears the bar's line.
  void finish();

 private:
  void draw(std::uint64_t done);
  std::uint64_t total_;
  std::string label_;
  bool active_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace pmsfx::build
