// Reading an ACE archive's headers through a byte window: finding the main header, reading
// one header after the other and the data area of the current one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "archive/ace_format.h"
#include "archive/archive_status.h"

namespace pmsfx {

// Where archive bytes come from: the installer's own executable, a plain archive file or a
// buffer in memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to n bytes at the current position. The count read (0 at the end), or -1 when
  // the source reports an error.
  virtual long read(void* buffer, std::size_t n) = 0;
  // Moves to an absolute position; false when the source cannot.
  virtual bool seek(std::uint64_t position) = 0;
  virtual std::uint64_t position() const = 0;
};

// A C stream, from its position at construction on. Not owned.
class StdioSource : public ByteSource {
 public:
  explicit StdioSource(std::FILE* stream);
  long read(void* buffer, std::size_t n) override;
  bool seek(std::uint64_t position) override;
  std::uint64_t position() const override { return position_; }

 private:
  std::FILE* stream_;
  std::uint64_t position_ = 0;
};

// Bytes in memory. Not owned.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  long read(void* buffer, std::size_t n) override;
  bool seek(std::uint64_t position) override;
  std::uint64_t position() const override { return position_; }

 private:
  std::string_view bytes_;
  std::uint64_t position_ = 0;
};

// The bytes of one archive inside a source: start offset and length.
struct ArchiveWindow {
  ByteSource* source = nullptr;
  std::uint64_t start = 0;
  std::uint64_t size = 0;

  // Reads min(n, bytes left before the window's end); the count, or -1 on a source error.
  long read(void* buffer, std::size_t n);
  void seek_to(std::uint64_t offset);  // window offset
  void seek_by(std::uint64_t delta);   // forward from the current position
  void rewind() { seek_to(0); }
  std::uint64_t offset() const;  // current window offset
  bool inside() const { return offset() < size; }
};

struct MainHeaderFields {
  std::uint8_t version_extract = 0;
  std::uint8_t version_created = 0;
  std::uint8_t host = 0;
  std::uint8_t volume = 0;
  std::uint32_t time = 0;
  std::uint16_t reserved1 = 0;
  std::uint16_t reserved2 = 0;
  std::uint32_t reserved3 = 0;
  std::uint8_t av_length = 0;  // length of the verification text at the start of `variable`
};

struct FileHeaderFields {
  std::uint32_t packed_size = 0;
  std::uint32_t original_size = 0;
  std::uint32_t time = 0;  // DOS date (high 16 bits) and time (low 16 bits)
  std::uint32_t attributes = 0;
  std::uint32_t crc = 0;
  std::uint8_t method = 0;
  std::uint8_t quality = 0;
  std::uint16_t parameter = 0;
  std::uint16_t reserved = 0;
  std::uint16_t name_length = 0;  // of the name at the start of `variable`
};

// The most recently read header.
struct ArchiveHeader {
  std::uint16_t crc = 0;
  std::uint16_t size = 0;
  std::uint8_t type = 0;
  std::uint16_t flags = 0;
  std::uint32_t data_size = 0;  // 0 without kHdrHasDataSize
  MainHeaderFields main;
  FileHeaderFields file;
  // The variable part as the kept body bytes hold it: verification text or name, then
  // comment size and comment.
  std::uint8_t variable[ace::kHeaderBufferSize] = {};
  std::size_t variable_size = 0;

  // The name of a file header, limited to the bytes the buffer holds.
  std::string_view name_bytes() const;
  // The compressed comment (flag kHdrHasComment), limited to the bytes the buffer holds;
  // empty when there is none.
  std::string_view comment_bytes() const;
};

struct ArchiveInfo {
  bool solid = false;
  bool multi_volume = false;
  std::uint8_t volume = 0;
  std::uint32_t time = 0;
};

// The archive's name in messages.
inline constexpr char kArchiveName[] = "installer";

// The engine's diagnostic texts (entry names, comments, "\nError: archive is broken\n", ...)
// go here. The default sink discards them; tools and tests may listen.
using DiagnosticSink = void (*)(const char* text);
void set_diagnostic_sink(DiagnosticSink sink);
void diagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Decodes a header's comment (flag kHdrHasComment) for the diagnostic sink, under heading.
void report_header_comment(const ArchiveHeader& header, const char* heading);

// One archive read header by header through a window on a byte source. Read errors go into
// the extraction control it is given, which also stops its reading.
class AceReader {
 public:
  explicit AceReader(ExtractionControl& control) : control_(&control) {}
  AceReader(const AceReader&) = delete;
  AceReader& operator=(const AceReader&) = delete;

  // Opens the window on source (no rewind) and clears the header state.
  void open(ByteSource* source, std::uint64_t start, std::uint64_t size);

  // Rewinds the window and finds the main header within its first 64 KiB. On success fills
  // info(), leaves the main header current and the window behind it, and decodes its
  // comment. Otherwise shows "\nInvalid archive file: installer\n", rewinds and returns
  // false.
  bool locate();

  // Reads the next header block. True when a header was read completely and its CRC
  // matched. With report_errors, a CRC mismatch is reported to the diagnostic sink.
  bool read_header(bool report_errors);
  // Whether the last read_header ended because the archive ended inside the header (1 to 3
  // bytes of a prefix, or a body short of its size), not at a header boundary.
  bool header_cut_short() const { return cut_short_; }
  // Whether a header failed its CRC check since open.
  bool header_broken() const { return broken_; }

  // Reads up to n bytes of the current header's data area; the count read. A source error,
  // and an archive that ends before the data area does, show "\nRead error\n" and set the
  // status to kReadError.
  std::size_t read_data(void* buffer, std::size_t n);
  // Whether read_data met the archive's end inside an entry's data.
  bool data_cut_short() const { return data_cut_short_; }

  const ArchiveHeader& header() const { return header_; }
  const ArchiveInfo& info() const { return info_; }
  ArchiveWindow& window() { return window_; }
  // Bytes of the current header's data area not yet read.
  std::uint64_t remaining_data() const { return remaining_data_; }
  ExtractionControl& control() { return *control_; }
  // Where read errors go from now on (the decode thread keeps its own until their turn).
  void set_control(ExtractionControl& control) { control_ = &control; }
  // Makes header and info the current ones of a reader that reads nothing itself: what the
  // visitor of a walk with a decode thread sees of the entry whose turn it is.
  void replay_header(const ArchiveHeader& header, const ArchiveInfo& info);

 private:
  std::size_t read_fully(void* buffer, std::size_t n);

  ExtractionControl* control_;
  ArchiveWindow window_;
  ArchiveHeader header_;
  ArchiveInfo info_;
  std::uint64_t remaining_data_ = 0;
  bool cut_short_ = false;
  bool broken_ = false;
  bool data_cut_short_ = false;
};

}  // namespace pmsfx
