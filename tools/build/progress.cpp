/*
 * Draws a one-line progress bar on stderr by rewriting the same line after a carriage return.
 * Updates do nothing when quiet is set or stderr is no terminal, and the destructor calls finish,
 * so an early return still clears the line.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace pmsfx::build {

ProgressBar::ProgressBar(std::uint64_t total, std::string label, bool quiet)
    : total_(total), label_(std::move(label)), active_(!quiet && isatty(STDERR_FILENO)) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(std::uint64_t done) {
  if (!active_) return;
  auto now = std::chrono::steady_clock::now();
  // The first call draws at once; later ones within 100 ms are dropped, even one that reaches the
  // total.
  if (drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  draw(done);
}

void ProgressBar::draw(std::uint64_t done) {
  constexpr int kWidth = 30;
  double part = total_ ? static_cast<double>(done) / static_cast<double>(total_) : 1.0;
  if (part > 1) part = 1;
  int filled = static_cast<int>(part * kWidth);
  std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%", label_.c_str(), filled,
               "==============================", kWidth - filled, "", static_cast<int>(part * 100));
  std::fflush(stderr);
  drawn_ = true;
}

void ProgressBar::finish() {
  if (!active_ || !drawn_) return;
  // Blanks the label plus 38 columns: " [" 2, bar 30, "] " 2, percentage 4.
  std::fprintf(stderr, "\r%*s\r", static_cast<int>(label_.size()) + 38, "");
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace pmsfx::build
