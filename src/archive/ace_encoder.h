// Writing ACE archives: a main header, then one file header per file or directory with its
// data stored or compressed (LZ77 with Huffman coding over a dictionary of up to 1 MiB).
//
// The encoder streams: entries are added one at a time from files, buffers or any reader,
// and the archive goes to a FILE* or a callback as it is made. Entries are gathered into
// segments of a few MiB at entry boundaries, each encoded on its own (on several threads
// when given them) and written in order; the segmentation does not depend on the number of
// threads, so neither do the archive's bytes. Only a few segments are held at a time, and a
// large entry streams through on its own, its compressed data spilling to a temporary file,
// so a large tree never sits in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace pmsfx {

class EncodeThreads;

enum class CompressionLevel { fast, normal, best };

// "fast", "normal" or "best"; false for anything else.
bool parse_compression_level(const std::string& text, CompressionLevel& level);
const char* compression_level_name(CompressionLevel level);

struct EncoderOptions {
  CompressionLevel level = CompressionLevel::normal;
  // Solid: the dictionary carries over from entry to entry, so later entries can refer to
  // earlier ones. A reader that skips entries (extracting one file by name) then needs
  // every entry before the one it wants, so archives read that way are not solid.
  bool solid = true;
  // Every entry stored as it is.
  bool store_only = false;
  // Dictionary size 2^dictionary_bits bytes, 10..20. Non-solid entries use less when they
  // are smaller.
  unsigned dictionary_bits = 20;
  // DOS date and time written into the main header.
  std::uint32_t creation_time = 0;
  // Threads that encode segments side by side (1: all on the caller's thread). The archive
  // is the same byte for byte whatever the number.
  unsigned threads = 1;
  // Threads shared with other encoders; when set, `threads` is not used.
  std::shared_ptr<EncodeThreads> pool;
  // A segment is full at this many bytes of input: an entry that would take it past them
  // starts the next segment (a larger entry is a segment on its own). Only sizes decide.
  std::size_t segment_bytes = std::size_t{4} << 20;
  // An entry larger than this is not held in memory: it is read and encoded as a stream on
  // the caller's thread, after the segments before it are written.
  std::uint64_t large_entry_bytes = std::uint64_t{16} << 20;
};

// What one entry became.
struct EntryResult {
  std::string name;
  std::uint64_t size = 0;    // uncompressed
  std::uint64_t packed = 0;  // bytes in the data area
  std::uint8_t method = 0;   // 0 stored, 1 LZ77
  std::uint32_t crc = 0;
  bool directory = false;
};

// Where an entry's bytes come from. The encoder may read an entry twice (when compression
// does not pay it stores the entry and reads it again).
class EntryReader {
 public:
  virtual ~EntryReader() = default;
  virtual std::uint64_t size() const = 0;
  // Up to n bytes; the count (0 at the end) or -1 on an error.
  virtual long read(std::uint8_t* buffer, std::size_t n) = 0;
  // Back to the first byte; false when that is impossible.
  virtual bool rewind() = 0;
};

// An entry's header fields apart from sizes, CRC and method.
struct EntryMeta {
  std::string name;              // with "\" as the directory separator
  std::uint32_t dos_time = 0;    // DOS date (high 16 bits) and time (low 16 bits)
  std::uint32_t attributes = 0;  // OS/2 attribute bits; 0x10 marks a directory
};

// OS/2 attributes and DOS date/time of a host file or directory (mtime in local time).
bool host_entry_meta(const std::string& host_path, const std::string& name, EntryMeta& meta,
                     std::string& error);
std::uint32_t dos_time_from_unix(std::int64_t seconds);

class AceEncoder {
 public:
  // Receives the archive bytes in order; returns false on a write failure.
  using Sink = std::function<bool(const std::uint8_t* data, std::size_t n)>;
  // Called with the bytes of the current entry read so far (for progress displays).
  using Progress = std::function<void(std::uint64_t bytes_read)>;
  // Called for every entry, in order, once it is written to the sink.
  using EntryWritten = std::function<void(const EntryResult& entry)>;

  AceEncoder(Sink sink, const EncoderOptions& options);
  // Writes to stream, which stays owned by the caller.
  AceEncoder(std::FILE* stream, const EncoderOptions& options);
  ~AceEncoder();
  AceEncoder(const AceEncoder&) = delete;
  AceEncoder& operator=(const AceEncoder&) = delete;

  void set_progress(Progress progress);
  void set_entry_written(EntryWritten written);

  // Each returns false on failure, with error() saying why; the archive is then unusable.
  // The main header is written before the first entry (or by finish for an empty archive).
  // An entry is read completely before add_entry returns (the reader may go then), but it
  // may reach the sink only with a later call or with finish.
  bool add_directory(const EntryMeta& meta);
  bool add_buffer(const EntryMeta& meta, std::span<const std::uint8_t> data);
  bool add_file(const EntryMeta& meta, const std::string& host_path);
  bool add_entry(const EntryMeta& meta, EntryReader& reader);
  bool finish();

  const std::string& error() const { return error_; }
  // The last entry written to the sink, the bytes and entries written so far (all of them
  // once finish has returned true).
  const EntryResult& last_entry() const { return last_; }
  std::uint64_t bytes_written() const { return written_; }
  std::uint32_t entry_count() const { return entries_; }

 private:
  struct State;
  bool write(const std::uint8_t* data, std::size_t n);
  bool write_main_header();
  bool written(const EntryResult& result);
  bool fail(std::string message);
  // Fails for an entry of its own fault (unreadable, too large, ...): the entries before it
  // are written first.
  bool refuse(std::string message);
  using PieceSink = std::function<bool(const std::uint8_t* data, std::size_t n)>;
  // Reads the whole entry in pieces, handing each to take (which says why when it fails) and
  // its bytes read so far to the progress callback when report is set; crc gets the entry's
  // CRC. False on a read error or when the entry does not hold the size it gave.
  bool read_entry(const EntryMeta& meta, EntryReader& reader, std::uint64_t size, bool report,
                  const PieceSink& take, std::uint32_t& crc);
  // Reads an entry into the open segment.
  bool gather(const EntryMeta& meta, EntryReader& reader, EntryResult& result);
  // Hands the open segment to the threads.
  void close_segment();
  // Writes the segments that are done, in order; with all, waits for every one. Also waits
  // while more are in flight than there are threads.
  bool write_segments(bool all);
  bool add_large(const EntryMeta& meta, EntryReader& reader, EntryResult& result);

  Sink sink_;
  EncoderOptions options_;
  Progress progress_;
  EntryWritten entry_written_;
  std::unique_ptr<State> state_;
  std::string error_;
  EntryResult last_;
  std::uint64_t written_ = 0;
  std::uint32_t entries_ = 0;
  bool main_written_ = false;
  bool failed_ = false;
};

}  // namespace pmsfx
