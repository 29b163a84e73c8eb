// Destination files written on a thread of their own: the extraction opens each file, hands
// the writer its bytes in pieces and then its end, and goes on to the next entry while the
// writer makes the writes, the stamps, the close and the file's record, in the order they
// were handed over.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "archive/extraction.h"

namespace pmsfx {

// Gives the path the entry's date and time as its creation, last-access and last-write
// stamps; the attributes are written back as they were read.
void stamp_path(const std::string& path, std::uint32_t date_time);

// The end of an open destination file: its stamps on the handle, the close, and the stamps
// by its path where the handle could not take them.
void end_file(FileSink& file, std::uint32_t date_time, const std::string& path);

class FileWriter {
 public:
  // The most bytes one piece holds.
  static constexpr std::size_t kPiece = 64 * 1024;
  // Pieces handed over and not yet written: at most this many, kPiece bytes each.
  static constexpr std::uint32_t kPieces = 4;

  // One piece of a file: its bytes, and whether the file ends with it.
  struct Piece {
    FileSink* file = nullptr;
    std::uint32_t serial = 0;  // the extraction's number for the file
    std::uint32_t size = 0;
    bool end = false;
    bool keep = false;            // end: the file is recorded once closed (FileSink::finished)
    std::uint32_t date_time = 0;  // end: the stamps
    std::string path;             // end: where to stamp when the handle cannot
    std::uint8_t data[kPiece];
  };

  FileWriter();
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Starts the thread, which blocks every signal and runs on_thread first. False when no
  // thread or memory can be had: nothing is to be handed over then.
  bool start(const std::function<void()>& on_thread);
  // The piece to fill next, waiting until one is free.
  Piece& next();
  // Hands the piece from next() to the thread.
  void hand_over();
  // Waits until every piece handed over has been written (and its file ended).
  void wait_idle();
  // Waits until idle and ends the thread.
  void stop();

  // Set by the thread when a write failed or fell short; it then writes nothing more (it
  // still ends the files) until clear_failure. Read failure_* only after wait_idle.
  bool failed() const { return failed_.load(std::memory_order_acquire); }
  std::uint32_t failure_serial() const { return failure_serial_; }
  long failure_written() const { return failure_written_; }
  void clear_failure() { failed_.store(false); }

 private:
  class Ring;
  void run();
  void write_piece(Piece& piece);

  std::unique_ptr<Ring> ring_;
  std::thread thread_;
  std::atomic<bool> failed_{false};
  std::uint32_t failure_serial_ = 0;
  long failure_written_ = 0;
};

}  // namespace pmsfx
