// The extraction driver: the installer's visitor of the entry loop, the output to files or
// memory, the CRC check, the time stamps and the progress notification.
#include "archive/extraction.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "archive/ace_decoder.h"
#include "archive/entry_loop.h"
#include "archive/entry_names.h"
#include "archive/file_writer.h"
#include "common/messages.h"
#include "payload/payload_reader.h"
#include "payload/variables.h"
#include "platform/cp/cp.h"
#include "platform/cp/error_text.h"

namespace pmsfx {

using namespace ace;

// The memory text of extract_to_memory: text bytes, a terminating zero, and the length the
// caller counts (text length + 2). The block may hold more than that, so that appending
// grows it geometrically instead of once per output block.
class MemoryText : public EntrySink {
 public:
  MemoryText(char* text, std::uint32_t length, ExtractionControl& control)
      : text_(text), length_(length), control_(control) {}

  // Appends n bytes behind the text; on failure the text stays whole and the status says
  // kNoMemory.
  bool write(const std::uint8_t* bytes, std::size_t n) override {
    const std::size_t text_length = length_ - 2;
    const std::size_t needed = length_ + n;
    if (capacity_ < needed) {
      std::size_t capacity = std::max<std::size_t>(needed, capacity_ * 2);
      capacity = std::max<std::size_t>(capacity, 4096);
      char* block = static_cast<char*>(std::malloc(capacity));
      if (!block) {
        error_box("\nNot enough memory or dictionary of archive too large.\n");
        control_.set(ArchiveStatus::kNoMemory);
        return true;  // the loop stops on the status
      }
      if (text_) std::memcpy(block, text_, text_length);
      std::free(text_);
      text_ = block;
      capacity_ = capacity;
    }
    std::memcpy(text_ + text_length, bytes, n);
    length_ = static_cast<std::uint32_t>(length_ + n);
    text_[length_ - 2] = '\0';
    return true;
  }
  char* text() const { return text_; }
  std::uint32_t length() const { return length_; }
  bool grown() const { return capacity_ != 0; }

 private:
  char* text_;
  std::uint32_t length_;      // text length + 2
  std::size_t capacity_ = 0;  // bytes of the block we allocated; 0 while it is the caller's
  ExtractionControl& control_;
};

namespace {

// Blocks for a file are gathered up to this size before they are written: one system call
// per 64 KiB instead of one per block. Every block is still written and checked.
constexpr std::size_t kWriteBuffer = 64 * 1024;
constexpr std::size_t kOutputBlock = 2048;
static_assert(kWriteBuffer % kOutputBlock == 0 && kWriteBuffer <= FileWriter::kPiece);
// Files up to this size go to the writer thread: a larger file gains nothing there, its calls
// are few beside its bytes.
constexpr std::uint32_t kBehindLimit = 16 * 1024;

// The current entry's name up to a zero byte.
std::string_view entry_name(const ArchiveHeader& header) {
  std::string_view raw = header.name_bytes();
  std::size_t zero = raw.find('\0');
  return zero == std::string_view::npos ? raw : raw.substr(0, zero);
}

// What stands for "USERDIR": user_path without a trailing backslash, since the names carry
// their own ("USERDIR\BIN" under C:\ is C:\BIN, not C:\\BIN).
std::string user_dir_value(ExtractionHost& host) {
  std::string value = host.user_path();
  if (!value.empty() && value.back() == '\\') value.pop_back();
  return value;
}

// A folder entry named after an empty or root user path ("", "D:") stands for a folder that
// is always there (the current drive's root, the drive's root): nothing to create or log.
bool names_a_standing_folder(const std::string& path, const ArchiveHeader& header) {
  return (header.file.attributes & kAttrDirectory) &&
         (path.empty() || (path.size() == 2 && path[1] == ':'));
}

// The OS/2 error behind a failed write: the host's, or a full disk for a write that fell
// short.
APIRET write_failure(long written) {
  if (written < 0) return static_cast<APIRET>(-written);
  return ERROR_DISK_FULL;
}

// Reports a write that failed or fell short for the file at path: its message box, its
// report line and the status kWriteError with the OS/2 error.
void report_write_failure(ExtractionControl& control, const std::string& path, long written) {
  error_box("\nWrite error\n");
  const APIRET rc = write_failure(written);
  report_file_failure("write error", path.c_str(), rc);
  control.set(ArchiveStatus::kWriteError, rc);
}

// Gathers an entry's blocks for a destination file and writes them in large pieces; a
// write that fails or falls short is reported and sets kWriteError with its OS/2 error.
// Behind a writer thread the pieces, the stamps, the close and the file's record go to that
// thread instead, and a write that failed there is reported once it is known (settle).
class BufferedFile : public EntrySink {
 public:
  BufferedFile(ExtractionControl& control, std::uint8_t* buffer)
      : control_(control), own_buffer_(buffer) {}
  // From now on (null: no longer) the calls for files opened with behind go to writer.
  void write_behind(FileWriter* writer) { writer_ = writer; }
  // Whether the file open now goes to the writer thread.
  bool behind() const { return writer_ && !direct_; }
  // behind: the file goes to the writer thread, where there is one; otherwise its calls are
  // made here (the host has settled the earlier files before it opened this one).
  void open(FileSink* file, const std::string* path, bool behind = true) {
    file_ = file;
    path_ = path;
    filled_ = 0;
    direct_ = !behind;
    buffer_ = this->behind() ? nullptr : own_buffer_;
    ++serial_;
  }
  bool write(const std::uint8_t* data, std::size_t n) override {
    // Without a file the block is dropped: the entry is still decoded, so that a solid
    // archive's dictionary stays complete.
    if (!file_) return true;
    if (!buffer_) take_piece();
    std::memcpy(buffer_ + filled_, data, n);
    filled_ += n;
    if (filled_ + kOutputBlock > kWriteBuffer) flush();
    return true;
  }
  void flush() {
    if (!file_ || filled_ == 0) return;
    if (behind()) {
      hand_over(false, 0);
      check();
      return;
    }
    errno = 0;
    long written = file_->write(buffer_, filled_);
    if (written < 0 || static_cast<std::size_t>(written) != filled_)
      report_write_failure(control_, *path_, written);
    filled_ = 0;
  }
  // The entry's end: the rest of its bytes, its stamps and the close; then the file is
  // recorded (keep: the status is kOk) or deleted.
  void end(std::uint32_t date_time, bool keep) {
    FileSink* file = file_;
    if (!file) return;
    if (behind()) {
      hand_over(true, date_time, keep);
      if (keep) {
        pending_ = true;
        pending_serial_ = serial_;
        pending_path_ = *path_;
      } else {
        settle();
        DosDelete(path_->c_str());
      }
    } else {
      flush();
      end_file(*file, date_time, *path_);
      if (keep && control_.ok())
        file->finished();
      else
        DosDelete(path_->c_str());
    }
    file_ = nullptr;
  }
  // Waits for the writer thread to be done with every file handed over; then reports the
  // write that failed (and deletes its file once it is closed). False when a write failed.
  bool settle() {
    if (!writer_) return true;
    writer_->wait_idle();
    const bool pending = pending_;
    pending_ = false;
    const bool failed = writer_->failed();
    if (!failed) return true;
    const bool of_pending = pending && writer_->failure_serial() == pending_serial_;
    const long written = writer_->failure_written();
    writer_->clear_failure();
    // A failed file still open is deleted at its end, which sees the status.
    report_write_failure(control_, of_pending || !path_ ? pending_path_ : *path_, written);
    if (of_pending) DosDelete(pending_path_.c_str());
    return false;
  }
  // Settles when the writer thread has failed: its error is reported as soon as it is known.
  bool check() { return !writer_ || !writer_->failed() || settle(); }
  FileSink* file() const { return file_; }

 private:
  void take_piece() {
    piece_ = &writer_->next();
    buffer_ = piece_->data;
  }
  void hand_over(bool end, std::uint32_t date_time, bool keep = false) {
    if (!piece_) take_piece();
    piece_->file = file_;
    piece_->serial = serial_;
    piece_->size = static_cast<std::uint32_t>(filled_);
    piece_->end = end;
    piece_->keep = keep;
    piece_->date_time = date_time;
    if (end) piece_->path = *path_;
    writer_->hand_over();
    piece_ = nullptr;
    buffer_ = nullptr;
    filled_ = 0;
  }

  ExtractionControl& control_;
  std::uint8_t* own_buffer_;
  std::uint8_t* buffer_ = own_buffer_;
  FileSink* file_ = nullptr;
  const std::string* path_ = nullptr;
  std::size_t filled_ = 0;
  std::uint32_t serial_ = 0;  // the file's number
  bool direct_ = false;       // the file open now is written here, not behind
  // Behind a writer thread: the piece being filled, and the file ended last, which the
  // thread may still be writing.
  FileWriter* writer_ = nullptr;
  FileWriter::Piece* piece_ = nullptr;
  bool pending_ = false;
  std::uint32_t pending_serial_ = 0;
  std::string pending_path_;
};

// Without a host: every entry is decoded, nothing is written.
class NoHost : public ExtractionHost {
 public:
  FileSink* open_file(Extractor&, const char*, std::uint32_t) override { return nullptr; }
};

// The walk over the entries: a whole package's with a decode thread where the host allows
// it, so that decoding the next entries overlaps writing this one.
WalkEnd walk(AceReader& reader, AceDecoder& decoder, EntryVisitor& entries, ExtractionHost& host,
             const char* name_filter) {
  if (name_filter || !host.decode_ahead())
    return walk_entries(reader, decoder, entries, kOutputBlock);
  return walk_entries_ahead(reader, decoder, entries, [&host] { host.decode_thread_started(); });
}

}  // namespace

// The installer's visitor of the entry loop: the progress, the entry-name rule, USERDIR, the
// name filter, the destination file and what follows an entry.
class InstallEntries : public EntryVisitor {
 public:
  InstallEntries(Extractor& x, ExtractionHost& host, const char* filter, std::uint8_t* buffer)
      : x_(x), host_(host), filter_(filter), file_(x.control(), buffer) {}

  bool before_header(AceReader&) override {
    // A write error of a file the writer thread has finished comes before the next entry.
    file_.check();
    report_interrupt();
    return true;
  }

  Plan entry(AceReader& reader) override {
    const ArchiveHeader& header = reader.header();
    if (host_.run_ended()) return Plan::kStop;
    host_.file_entry(x_);
    if (header.flags & kHdrHasComment) report_header_comment(header, "File comment:");
    const std::string_view name = entry_name(header);
    // Checked as stored and again with the user path in it: neither may climb or break a
    // line.
    std::string damage = entry_name_damage(name);
    const bool uses_user_dir = name.find("USERDIR") != std::string_view::npos;
    // A user path that cannot be used is the user's choice, not damage: it is reported as
    // such before the name with it in is judged.
    if (damage.empty() && uses_user_dir && !x_.to_memory() &&
        (!file_.settle() || !host_.check_user_path(x_)))
      return Plan::kStop;
    if (uses_user_dir) {
      path_ = replace_all(name, "USERDIR", user_dir_value(host_));
      if (damage.empty() && names_a_standing_folder(path_, header)) return Plan::kSkip;
      if (damage.empty()) damage = entry_name_damage(path_);
    } else {
      path_.assign(name);  // the name as stored, already checked
    }
    if (!damage.empty()) {
      report_damaged_archive(damage.c_str());
      return Plan::kStop;
    }
    diagnostic("%s\n", path_.c_str());
    if (filter_ && strcasecmp(filter_, path_.c_str()) != 0) return Plan::kSkip;
    x_.found_ = true;
    return Plan::kDecode;
  }

  EntrySink& sink(AceReader& reader) override {
    if (x_.to_memory()) return *x_.memory_;
    FileSink* opened = host_.open_file(x_, path_.c_str(), reader.header().file.attributes);
    // The host settles the files before it logs this one; one that did not is caught up here.
    if (opened && !file_.settle()) {
      opened->close();
      DosDelete(path_.c_str());
      opened = nullptr;
    }
    file_.open(opened, &path_, reader.header().file.original_size <= kBehindLimit);
    return file_;
  }

  bool entry_done(AceReader& reader, bool crc_ok, bool) override {
    const FileHeaderFields& file = reader.header().file;
    const bool interrupted = x_.control().take_interrupt();
    // The bytes go first, so that a write error among them is reported before either box.
    if (!file_.behind() || interrupted || !crc_ok) file_.flush();
    if (interrupted) error_box("\nUser break\n");
    if (!crc_ok && !host_.run_ended()) error_box("CRC error reading archive!");
    if (file_.file())
      file_.end(file.time, x_.control().ok());
    else if (!x_.to_memory() && (file.attributes & kAttrDirectory))
      stamp_path(path_, file.time);
    return true;
  }

  // Behind a writer thread from here on, where one can be had; every box this thread shows
  // meanwhile first settles the files.
  void start_writing() {
    writer_ = std::make_unique<FileWriter>();
    if (!writer_->start([this] { host_.writer_thread_started(); })) {
      writer_.reset();
      return;
    }
    file_.write_behind(writer_.get());
    set_message_gate([this] { file_.settle(); });
  }
  // The files settled and the writer thread ended.
  void stop_writing() {
    if (!writer_) return;
    file_.settle();
    set_message_gate(nullptr);
    writer_->stop();
    file_.write_behind(nullptr);
    writer_.reset();
  }
  bool settle_files() { return file_.settle(); }

  // The interrupt handler only marks the control; the message is shown from this thread,
  // since a message box cannot be shown from a signal handler.
  void report_interrupt() {
    if (x_.control().take_interrupt()) error_box("\nUser break\n");
  }

  // An archive whose entry climbs out of its destination, or whose headers end early, is
  // damaged: the reading stops and the host ends a running installation as failed, which
  // the run reports as "Error unpacking files, Installer may be corrupt!".
  void report_damaged_archive(const char* why) {
    file_.settle();
    diagnostic("\nError: archive is broken (%s)\n", why);
    x_.control().set(ArchiveStatus::kDamaged);
    host_.archive_damaged();
  }

 private:
  Extractor& x_;
  ExtractionHost& host_;
  const char* filter_;
  BufferedFile file_;
  std::string path_;
  std::unique_ptr<FileWriter> writer_;
};

void Extractor::reset() {
  control_.reset();
  overwrite_all_ = false;
}

ArchiveResult Extractor::extract_archive(ByteSource* source, std::uint64_t start,
                                         std::uint64_t size, const char* name_filter) {
  std::unique_ptr<std::uint8_t[]> out(new (std::nothrow) std::uint8_t[kWriteBuffer]);
  if (!out) control_.set(ArchiveStatus::kNoMemory);
  AceReader reader(control_);
  reader.open(source, start, size);
  AceDecoder decoder(reader, dictionary_bits_limit);
  decoder.start();
  NoHost no_host;
  ExtractionHost& host = host_ ? *host_ : no_host;
  host.extraction_started(*this);
  diagnostic("\nProcessing archive: %s\n\n", kArchiveName);
  if (name_filter) overwrite_all_ = true;
  found_ = false;

  InstallEntries entries(*this, host, name_filter, out.get());
  entries_ = &entries;
  if (control_.ok() && reader.locate()) {
    if (reader.info().volume != 0) {
      diagnostic("\nFirst volume of archive required!\n");
    } else {
      // A whole package's files are written behind the extraction where the host allows it.
      if (!name_filter && host.write_behind()) entries.start_writing();
      // The archive's window ends exactly behind its last entry, so a header that fails its
      // CRC before then is damage too, not the archive's end.
      const WalkEnd end = walk(reader, decoder, entries, host, name_filter);
      entries.stop_writing();
      if (end == WalkEnd::kHeaderCutShort)
        entries.report_damaged_archive("the archive ends inside a header");
      else if (end == WalkEnd::kEnd && reader.header_broken())
        entries.report_damaged_archive("a header fails its CRC");
    }
    reader.window().rewind();
    if (!control_.ok() && control_.status() != ArchiveStatus::kDamaged)
      diagnostic("\nError occurred\n");
  }
  entries_ = nullptr;
  host.extraction_ended(*this);
  entries.report_interrupt();
  return control_.result();
}

bool Extractor::settle_written_files() { return !entries_ || entries_->settle_files(); }

ArchiveResult Extractor::extract_package(const char* name_filter) {
  if (!payload_file.stream) return extract_archive(nullptr, 0, 0, name_filter);
  StdioSource source(payload_file.stream);
  return extract_archive(&source, static_cast<std::uint64_t>(payload_file.archive_offset),
                         static_cast<std::uint64_t>(payload_file.archive_size), name_filter);
}

// What extract_to_temp and extract_to_memory share: the temporary directory, the old copy
// deleted, package 0 located and the one file extracted.
ArchiveResult Extractor::extract_single(const char* name) {
  if (host_) host_->enter_temp_directory();
  DosDelete(name);
  locate_package(0);
  reset();
  return extract_package(name);
}

ArchiveResult Extractor::extract_to_temp(const char* name) {
  single_file_ = true;
  ArchiveResult result = extract_single(name);
  single_file_ = false;
  return result;
}

char* Extractor::extract_to_memory(const char* name, char* text, std::uint32_t* length) {
  single_file_ = true;
  to_memory_ = true;
  // A length below 2 cannot describe a terminated text: take it as empty.
  MemoryText memory(text, text && *length >= 2 ? *length : 2, control_);
  memory_ = &memory;
  extract_single(name);
  memory_ = nullptr;
  to_memory_ = false;
  single_file_ = false;
  if (memory.grown()) *length = memory.length();  // unchanged when nothing was appended
  return memory.text();
}

}  // namespace pmsfx
