// What an extraction ends with, and the cell the reader, the decoder, the sinks and the
// layer above share while it runs.
#pragma once

#include <atomic>
#include <cstdint>

namespace pmsfx {

// The values are the ones the installer has always used for its extraction status.
enum class ArchiveStatus : int {
  kOk = 0,
  kNoMemory = 1,     // buffers unavailable, or dictionary too large
  kDamaged = 2,      // an entry name that climbs or breaks a line, a header cut short or broken
  kReadError = 6,    // the source reported a read error, or ended inside an entry's data
  kWriteError = 7,   // short write, or a parent directory not created
  kRefused = 10,     // encrypted entry or unknown compression type
  kCancelled = 255,  // Cancel in the overwrite question, or an interrupt
};

// An extraction's outcome: its status and, for read and write errors, the OS/2 error behind
// it where one is known (0 otherwise).
struct ArchiveResult {
  ArchiveStatus status = ArchiveStatus::kOk;
  std::uint32_t os2_error = 0;
  bool ok() const { return status == ArchiveStatus::kOk; }
};

// The status of one running extraction. Every loop of the engine stops as soon as it is not
// kOk. Atomic because another thread (a Cancel) and a signal handler may set it; interrupt()
// is safe in a signal handler.
class ExtractionControl {
 public:
  ArchiveStatus status() const { return static_cast<ArchiveStatus>(status_.load()); }
  bool ok() const { return status_.load() == 0; }
  ArchiveResult result() const { return {status(), os2_error_.load()}; }
  void set(ArchiveStatus status, std::uint32_t os2_error = 0) {
    os2_error_ = os2_error;
    status_ = static_cast<int>(status);
  }
  // An interrupt: the extraction stops as cancelled and its own thread says "User break".
  void interrupt() {
    status_ = static_cast<int>(ArchiveStatus::kCancelled);
    interrupted_ = true;
  }
  // True once after interrupt().
  bool take_interrupt() { return interrupted_.exchange(false); }
  void reset() {
    status_ = 0;
    os2_error_ = 0;
    interrupted_ = false;
  }

 private:
  std::atomic<int> status_{0};
  std::atomic<std::uint32_t> os2_error_{0};
  std::atomic<bool> interrupted_{false};
  static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
};

}  // namespace pmsfx
