// The installer's extraction engine and the install layer's side of it: destination files
// over the Control Program, the progress message to the install window, the overwrite
// question (open_destination) and the run's state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/archive_status.h"
#include "archive/extraction.h"
#include "platform/cp/cp.h"

namespace pmsfx {

class InstallerHost : public ExtractionHost {
 public:
  // The SIGINT handler for the time of the extraction (unless the program watches its
  // signals itself: its watcher calls interrupt_extraction).
  void extraction_started(Extractor&) override;
  void extraction_ended(Extractor&) override;
  // The run has ended as failed or cancelled (install_state 2).
  bool run_ended() override;
  // WM_USER, sent (not posted), to the install window for every file entry.
  void file_entry(Extractor&) override;
  void enter_temp_directory() override;
  bool check_user_path(Extractor&) override;
  std::string user_path() override;
  // A running installation ends as failed.
  void archive_damaged() override;
  // A whole package is decoded on a thread of its own where the run has a second
  // processor; that thread keeps off the processor the run shares with the window thread.
  bool decode_ahead() override;
  void decode_thread_started() override;
  // Likewise the files' writes, stamps and closes go to a thread of their own.
  bool write_behind() override;
  void writer_thread_started() override;
  // open_destination, and the file it opened.
  FileSink* open_file(Extractor& x, const char* name, std::uint32_t attributes) override;

  // DosWrite to the destination file: the bytes written, or minus the OS/2 error.
  virtual long write(HFILE file, const void* data, std::size_t n);

 private:
  class Destination : public FileSink {
   public:
    explicit Destination(InstallerHost& host) : host_(host) {}
    void open(Extractor& x, HFILE file);
    long write(const void* data, std::size_t n) override;
    bool stamp(std::uint16_t dos_date, std::uint16_t dos_time) override;
    void close() override;
    // Its "<FileCRC>" line and the run observer's count.
    void finished() override;

   private:
    InstallerHost& host_;
    Extractor* x_ = nullptr;
    HFILE file_ = 0;
    // Bytes written to the file, for the run's observer, and their archive CRC (the
    // complement of the common CRC-32), for the log.
    std::uint64_t bytes_ = 0;
    std::uint32_t crc_ = 0xFFFFFFFFu;
    bool failed_ = false;
  };
  Destination destination_{*this};
};

// The installer's one engine (held through EngineHold while it extracts); its host is the
// one register_destination_handler gives it.
Extractor& installer_engine();
InstallerHost& installer_host();

// The engine's operations for the layers above.
//
// Clears the status and the All answer: after locate_package, before extract_package.
void reset_engine();
// Extracts the located package (Extractor::extract_package).
ArchiveResult extract_package(const char* name_filter);
// One file of package 0 into the temporary directory; the status as a number (0: done).
int extract_to_temp(const char* name);
// One file of package 0 appended to a text in memory (Extractor::extract_to_memory).
char* extract_to_memory(const char* name, char* text, std::uint32_t* length);
// True when the name filter of the calling thread's last extraction met an entry of the
// archive (the file is in the package).
bool last_extraction_found();
// What the SIGINT handler does, for a signal watcher: the extraction in progress stops as
// cancelled and its thread shows "\nUser break\n". Safe in a signal handler.
void interrupt_extraction();

}  // namespace pmsfx
