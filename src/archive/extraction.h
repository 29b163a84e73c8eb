// The extraction driver: turns a package archive into files through the layer above, or one
// named file of package 0 into a file in the temporary directory or into a text in memory.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/archive_reader.h"
#include "archive/archive_status.h"

namespace pmsfx {

class Extractor;
class InstallEntries;

// A destination file of the layer above, open for one entry.
class FileSink {
 public:
  virtual ~FileSink() = default;
  // The bytes written; below 0 on failure (minus the OS/2 error where it is known).
  virtual long write(const void* data, std::size_t n) = 0;
  // Before close: gives the open file the entry's DOS date and time as its creation,
  // last-access and last-write stamps. False when it cannot be done on the open file: the
  // driver then stamps the file's path after it is closed. A failed stamp is not tried again.
  virtual bool stamp(std::uint16_t dos_date, std::uint16_t dos_time) {
    (void)dos_date, (void)dos_time;
    return false;
  }
  // Closes the file; the extraction's status says whether it is whole.
  virtual void close() = 0;
  // After close, on the thread that closed it, when the file is whole and kept (its writes
  // succeeded and the status was kOk when its entry ended): what the layer above records of
  // it.
  virtual void finished() {}
};

// What the driver needs from the layer that owns the destination: files, questions and
// progress. The install layer implements it over the Control Program and the install
// window; every function has a harmless default except open_file.
class ExtractionHost {
 public:
  virtual ~ExtractionHost() = default;
  // Around every extraction (the install layer puts its interrupt handler in place).
  virtual void extraction_started(Extractor&) {}
  virtual void extraction_ended(Extractor&) {}
  // True once the run has ended as failed or cancelled: no further entry is extracted and a
  // CRC error is no longer shown.
  virtual bool run_ended() { return false; }
  // Once per file entry, before its name is judged: the progress notification.
  virtual void file_entry(Extractor&) {}
  // Makes the temporary directory the current drive and directory (single-file
  // extractions).
  virtual void enter_temp_directory() {}
  // Before an entry whose name uses USERDIR is written: creates and checks the user path.
  // False when it cannot (reported, status set): nothing of the entry is written.
  virtual bool check_user_path(Extractor&) { return true; }
  // What "USERDIR" in an entry name stands for (the user path). Empty: nothing.
  virtual std::string user_path() { return {}; }
  // The archive is damaged (a name that climbs or breaks a line, a header cut short): a
  // running installation ends as failed.
  virtual void archive_damaged() {}
  // Whether the entries of a whole package may be decoded on a thread of their own, ahead of
  // the files being written (every call of this host stays on the extracting thread, in the
  // same order).
  virtual bool decode_ahead() { return false; }
  // The first thing that decode thread does (where it may run).
  virtual void decode_thread_started() {}
  // Whether a whole package's files may be written, stamped and closed on a thread of their
  // own once open_file has opened them, while the extracting thread goes on with the next
  // entries: FileSink::write, stamp, close and finished then run on that thread, in order.
  // Every other call stays where it was; the host calls Extractor::settle_written_files
  // before it logs or asks anything, so that what that thread records comes first.
  virtual bool write_behind() { return false; }
  // The first thing that writer thread does.
  virtual void writer_thread_started() {}
  // Creates the entry's parents and directory entries, asks before replacing an existing
  // file and opens the new one. Null when nothing is to be written (directories, kept files,
  // failures it has reported, a status other than kOk). Owned by the host; valid until its
  // close.
  virtual FileSink* open_file(Extractor&, const char* name, std::uint32_t attributes) = 0;
};

// The extraction engine of a program: its status, its options and the layer it writes to.
// One extraction runs at a time (the install layer holds its engine while it extracts).
class Extractor {
 public:
  explicit Extractor(ExtractionHost* host = nullptr) : host_(host) {}
  Extractor(const Extractor&) = delete;
  Extractor& operator=(const Extractor&) = delete;

  void set_host(ExtractionHost* host) { host_ = host; }
  ExtractionHost* host() const { return host_; }
  ExtractionControl& control() { return control_; }

  // Clears the status and the All answer. Run after locate_package and before
  // extract_package.
  void reset();

  // Extracts the package that locate_package positioned. With a null name_filter every
  // entry, otherwise only the entry whose path equals it regardless of letter case.
  // Failures are reported through error_box and the status. An entry name that
  // entry_name_damage refuses, as stored or after USERDIR replacement, a header cut short by
  // the archive's end and a header that fails its CRC make the archive damaged (kDamaged):
  // the extraction stops there, nothing of that entry is written, and the host hears of it.
  ArchiveResult extract_package(const char* name_filter);
  // The same over any archive window: the builder's tools and the tests.
  ArchiveResult extract_archive(ByteSource* source, std::uint64_t start, std::uint64_t size,
                                const char* name_filter);

  // Takes the file name out of package 0 into the temporary directory, which stays the
  // current drive and directory.
  ArchiveResult extract_to_temp(const char* name);

  // Appends the bytes of the file name of package 0 to text, a zero-terminated text in a
  // malloc block whose length is *length - 2 (length is the text's length plus 2). Returns
  // the text: a new block when anything was appended (the old one is then freed), the same
  // block otherwise; *length is updated.
  char* extract_to_memory(const char* name, char* text, std::uint32_t* length);

  // True when the name filter of the last extraction met an entry of the archive.
  bool found() const { return found_; }
  // Existing files are replaced without a question: set by an All answer and for
  // name-filtered extractions; cleared by reset.
  bool overwrite_all() const { return overwrite_all_; }
  void set_overwrite_all(bool all) { overwrite_all_ = all; }
  // During extract_to_temp and extract_to_memory: no <FileInst> line is logged and the
  // progress notification is ignored.
  bool single_file() const { return single_file_; }
  // Sets the mode by hand: tests of the destination files without an extraction.
  void set_single_file(bool single) { single_file_ = single; }
  // During extract_to_memory: output goes to the memory text instead of files.
  bool to_memory() const { return to_memory_; }
  // On the extracting thread: waits until the writer thread (ExtractionHost::write_behind)
  // has written, closed and recorded every file handed to it, or reports the first write
  // that failed as the extracting thread would have ("Write error", the status kWriteError)
  // and deletes that file once closed. False when a write failed. Without a writer thread:
  // true at once.
  bool settle_written_files();
  // The largest dictionary exponent tried (1 MiB); tests may lower it.
  unsigned dictionary_bits_limit = 20;

 private:
  friend class InstallEntries;
  ArchiveResult extract_single(const char* name);

  ExtractionHost* host_;
  ExtractionControl control_;
  // Read by the install window's thread while it answers the progress message.
  std::atomic<bool> found_{false};
  std::atomic<bool> overwrite_all_{false};
  std::atomic<bool> single_file_{false};
  std::atomic<bool> to_memory_{false};
  class MemoryText* memory_ = nullptr;
  // The running extraction's visitor.
  InstallEntries* entries_ = nullptr;
};

}  // namespace pmsfx
