// The extraction driver reaches the destination files, the install window and the run
// through this host.
#include <csignal>
#include <cstdint>

#include "archive/ace_format.h"
#include "common/install_state.h"
#include "install/destination.h"
#include "install/destination_check.h"
#include "install/install_log.h"
#include "install/installer_engine.h"
#include "install/run.h"
#include "install/run_observer.h"
#include "install/run_processor.h"
#include "install/run_state.h"
#include "install/temp_directory.h"
#include "payload/payload_reader.h"
#include "platform/cp/cp.h"
#include "platform/cp/host_signals.h"
#include "platform/pm/pm.h"

namespace pmsfx {
namespace {

// The program's one installer host and engine: the signal handler reaches the engine here,
// and every extraction of the installer runs on it under EngineHold.
InstallerHost host;
Extractor engine{&host};

// Whether this thread's last extraction met its name filter: another thread may extract
// between a page load and the question whether the page was found.
thread_local bool filter_matched = false;

// The SIGINT handler of the running extraction, and the one it replaced.
extern "C" void on_interrupt(int) { engine.control().interrupt(); }
struct sigaction previous_interrupt;
bool interrupt_installed = false;

}  // namespace

void InstallerHost::extraction_started(Extractor&) {
  // Where the program watches its signals itself, the watcher calls interrupt_extraction.
  if (signal_watch_running()) return;
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  struct sigaction old {};
  if (sigaction(SIGINT, &action, &old) == 0 && !interrupt_installed) {
    previous_interrupt = old;
    interrupt_installed = true;
  }
}

void InstallerHost::extraction_ended(Extractor&) {
  if (interrupt_installed) sigaction(SIGINT, &previous_interrupt, nullptr);
  interrupt_installed = false;
}

bool InstallerHost::run_ended() { return current_installation().state == 2; }

// Counts the entry for the progress display, then notifies the install window (sent: the
// run waits until the main thread has handled it).
void InstallerHost::file_entry(Extractor&) {
  ++payload_file.files_done;
  if (HWND window = current_installation().install_window.load())
    WinSendMsg(window, WM_USER, nullptr, nullptr);
}

bool InstallerHost::decode_ahead() { return run_has_spare_processor(); }

void InstallerHost::decode_thread_started() { leave_shared_processor(); }

bool InstallerHost::write_behind() { return run_has_spare_processor(); }

void InstallerHost::writer_thread_started() { leave_shared_processor(); }

void InstallerHost::enter_temp_directory() { pmsfx::enter_temp_directory(); }

bool InstallerHost::check_user_path(Extractor&) { return pmsfx::check_user_path(); }

std::string InstallerHost::user_path() { return current_installation().user_path; }

void InstallerHost::archive_damaged() { fail_running_installation(); }

FileSink* InstallerHost::open_file(Extractor& x, const char* name, std::uint32_t attributes) {
  const int handle = open_destination(name, attributes);
  if (handle < 0 || !x.control().ok()) return nullptr;
  destination_.open(x, static_cast<HFILE>(handle));
  return &destination_;
}

long InstallerHost::write(HFILE file, const void* data, std::size_t n) {
  ULONG written = 0;
  APIRET rc = DosWrite(file, data, static_cast<ULONG>(n), &written);
  if (rc != NO_ERROR) return -static_cast<long>(rc);
  return static_cast<long>(written);
}

void InstallerHost::Destination::open(Extractor& x, HFILE file) {
  x_ = &x;
  file_ = file;
  bytes_ = 0;
  crc_ = 0xFFFFFFFFu;
  failed_ = false;
}

long InstallerHost::Destination::write(const void* data, std::size_t n) {
  long written = host_.write(file_, data, n);
  if (written > 0) {
    bytes_ += static_cast<std::uint64_t>(written);
    crc_ = ace::archive_crc(crc_, data, static_cast<std::size_t>(written));
  }
  if (written < 0 || static_cast<std::size_t>(written) != n) failed_ = true;
  return written;
}

bool InstallerHost::Destination::stamp(std::uint16_t dos_date, std::uint16_t dos_time) {
  // A failure counts as done, as for a path: stamps are not retried.
  APIRET rc = cp_stamp_new_file(file_, dos_date, dos_time);
  return rc != ERROR_NOT_SUPPORTED && rc != ERROR_INVALID_HANDLE;
}

void InstallerHost::Destination::close() { DosClose(file_); }

void InstallerHost::Destination::finished() {
  // A file cut short is deleted instead; it was not installed.
  if (failed_) return;
  // Its "<FileInst>" line is the last one written: what verification compares against.
  if (!x_->single_file()) write_file_crc_line(~crc_, bytes_);
  RunObserver* observer = run_observer();
  if (observer && run_in_progress()) observer->file_written(bytes_);
}

Extractor& installer_engine() { return engine; }
InstallerHost& installer_host() { return host; }

void register_destination_handler() {
  engine.set_host(&host);
  forget_checked_user_path();
}

void reset_engine() { engine.reset(); }

ArchiveResult extract_package(const char* name_filter) {
  ArchiveResult result = engine.extract_package(name_filter);
  filter_matched = engine.found();
  return result;
}

int extract_to_temp(const char* name) {
  ArchiveResult result = engine.extract_to_temp(name);
  filter_matched = engine.found();
  return static_cast<int>(result.status);
}

char* extract_to_memory(const char* name, char* text, std::uint32_t* length) {
  char* result = engine.extract_to_memory(name, text, length);
  filter_matched = engine.found();
  return result;
}

bool last_extraction_found() { return filter_matched; }

void interrupt_extraction() { engine.control().interrupt(); }

}  // namespace pmsfx
