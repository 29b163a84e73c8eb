#include "archive/file_writer.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>

#include "archive/ace_format.h"
#include "common/quiet_thread.h"
#include "common/spin_pause.h"
#include "platform/cp/cp.h"

namespace pmsfx {

void stamp_path(const std::string& path, std::uint32_t date_time) {
  FILESTATUS3 info{};
  if (DosQueryPathInfo(path.c_str(), FIL_STANDARD, &info, sizeof info) != NO_ERROR) return;
  const std::uint16_t date = ace::dos_date_of(date_time);
  const std::uint16_t time = ace::dos_time_of(date_time);
  for (FDATE* d : {&info.fdateCreation, &info.fdateLastAccess, &info.fdateLastWrite})
    std::memcpy(d, &date, 2);
  for (FTIME* t : {&info.ftimeCreation, &info.ftimeLastAccess, &info.ftimeLastWrite})
    std::memcpy(t, &time, 2);
  DosSetPathInfo(path.c_str(), FIL_STANDARD, &info, sizeof info, 0);
}

void end_file(FileSink& file, std::uint32_t date_time, const std::string& path) {
  const bool stamped = file.stamp(ace::dos_date_of(date_time), ace::dos_time_of(date_time));
  file.close();
  if (!stamped) stamp_path(path, date_time);
}

namespace {

// How long a waiting side looks at the ring before it sleeps. While files are copied the next
// file comes within tens of microseconds, and a sleeping thread's wake-up costs as much again
// (the run thread's sleep in wait_idle would put it on the way to every next file).
constexpr auto kWriterLooks = std::chrono::microseconds(250);
constexpr auto kFillerLooks = std::chrono::microseconds(1000);

// Counts a waiting thread's looks until its time is up (the clock is read every 64 looks).
class Looks {
 public:
  explicit Looks(std::chrono::microseconds budget) : budget_(budget) {}
  bool more() {
    if (++looks_ % 64 != 0) return true;
    const auto now = std::chrono::steady_clock::now();
    if (looks_ == 64) end_ = now + budget_;
    return now < end_;
  }

 private:
  std::chrono::microseconds budget_;
  std::chrono::steady_clock::time_point end_{};
  unsigned looks_ = 0;
};

}  // namespace

// The pieces between the extracting thread (which fills them) and the writer thread (which
// writes them), in order. A waiting side looks a while, then sleeps until the other wakes it.
class FileWriter::Ring {
 public:
  bool allocated() const { return pieces_ != nullptr; }

  // The extracting thread.
  Piece& free_piece() {
    wait_for_writer([this] { return head_.load() - tail_.load() < kPieces; });
    return pieces_[head_.load(std::memory_order_relaxed) % kPieces];
  }
  void publish() {
    head_.store(head_.load(std::memory_order_relaxed) + 1);
    if (writer_sleeps_.load()) wake(writer_sleeps_, writer_wake_);
  }
  void wait_idle() {
    wait_for_writer([this] { return head_.load() == tail_.load(); });
  }
  void stop() {
    stopped_.store(true);
    wake(writer_sleeps_, writer_wake_);
  }

  // The writer thread: the next piece, or null once stopped with nothing left.
  Piece* take() {
    const std::uint32_t tail = tail_.load(std::memory_order_relaxed);
    for (Looks looks(kWriterLooks);;) {
      if (head_.load(std::memory_order_acquire) != tail) return &pieces_[tail % kPieces];
      if (stopped_.load()) return nullptr;
      if (looks.more()) {
        spin_pause();
        continue;
      }
      const std::uint32_t seen = writer_wake_.load();
      writer_sleeps_.store(true);
      if (head_.load() != tail || stopped_.load()) {
        writer_sleeps_.store(false);
        continue;
      }
      writer_wake_.wait(seen);
    }
  }
  void release() {
    tail_.store(tail_.load(std::memory_order_relaxed) + 1);
    if (filler_sleeps_.load()) wake(filler_sleeps_, filler_wake_);
  }

 private:
  template <typename Ready>
  void wait_for_writer(Ready ready) {
    for (Looks looks(kFillerLooks);;) {
      if (ready()) return;
      if (looks.more()) {
        spin_pause();
        continue;
      }
      const std::uint32_t seen = filler_wake_.load();
      filler_sleeps_.store(true);
      if (ready()) {
        filler_sleeps_.store(false);
        return;
      }
      filler_wake_.wait(seen);
    }
  }
  static void wake(std::atomic<bool>& sleeps, std::atomic<std::uint32_t>& counter) {
    sleeps.store(false);
    counter.fetch_add(1);
    counter.notify_one();
  }

  std::unique_ptr<Piece[]> pieces_{new (std::nothrow) Piece[kPieces]};
  std::atomic<std::uint32_t> head_{0};  // pieces handed over
  std::atomic<std::uint32_t> tail_{0};  // pieces written
  std::atomic<bool> stopped_{false};
  std::atomic<bool> writer_sleeps_{false};
  std::atomic<bool> filler_sleeps_{false};
  std::atomic<std::uint32_t> writer_wake_{0};
  std::atomic<std::uint32_t> filler_wake_{0};
};

FileWriter::FileWriter() : ring_(new (std::nothrow) Ring) {}

FileWriter::~FileWriter() { stop(); }

bool FileWriter::start(const std::function<void()>& on_thread) {
  if (!ring_ || !ring_->allocated()) return false;
  thread_ = start_quiet_thread([this, on_thread] {
    if (on_thread) on_thread();
    run();
  });
  return thread_.joinable();
}

FileWriter::Piece& FileWriter::next() { return ring_->free_piece(); }

void FileWriter::hand_over() { ring_->publish(); }

void FileWriter::wait_idle() {
  if (thread_.joinable()) ring_->wait_idle();
}

void FileWriter::stop() {
  if (!thread_.joinable()) return;
  ring_->wait_idle();
  ring_->stop();
  thread_.join();
}

void FileWriter::run() {
  while (Piece* piece = ring_->take()) {
    write_piece(*piece);
    ring_->release();
  }
}

void FileWriter::write_piece(Piece& piece) {
  if (piece.size != 0 && !failed_.load(std::memory_order_relaxed)) {
    errno = 0;
    const long written = piece.file->write(piece.data, piece.size);
    if (written < 0 || static_cast<std::size_t>(written) != piece.size) {
      failure_serial_ = piece.serial;
      failure_written_ = written;
      failed_.store(true, std::memory_order_release);
    }
  }
  if (!piece.end) return;
  end_file(*piece.file, piece.date_time, piece.path);
  if (piece.keep && !failed_.load(std::memory_order_relaxed)) piece.file->finished();
}

}  // namespace pmsfx
