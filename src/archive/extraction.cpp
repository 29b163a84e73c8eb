// The extraction driver: the per-entry loop over a located archive, the output to files or
// memory, the CRC check, the time stamps and the progress notification.
#include "archive/extraction.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "archive/ace_decoder.h"
#include "archive/archive_reader.h"
#include "archive/entry_names.h"
#include "common/install_state.h"
#include "common/messages.h"
#include "payload/payload_reader.h"
#include "payload/variables.h"
#include "platform/cp/cp.h"
#include "platform/cp/error_text.h"
#include "platform/cp/host_signals.h"

namespace pmsfx {

using namespace ace;

namespace {

// Bytes decode_block produces per call.
constexpr std::size_t kOutputBlock = 2048;
// Blocks for a file are gathered up to this size before they are written: one system call
// per 64 KiB instead of one per block. Every block is still written and checked.
constexpr std::size_t kWriteBuffer = 64 * 1024;
static_assert(kWriteBuffer % kOutputBlock == 0);

DestinationHandler destination;

// Set by the interrupt handler next to ExtractionStatus 255; the entry loop shows the
// message from its own thread, since a message box cannot be shown from a signal handler.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

extern "C" void on_interrupt(int) {
  ExtractionStatus = kStatusCancelled;
  interrupted = true;
}

// Whether the name filter of this thread's last extraction met its entry.
thread_local bool filter_matched = false;

void report_interrupt() {
  if (interrupted.exchange(false)) error_box("\nUser break\n");
}

// The memory text of extract_to_memory: text bytes, a terminating zero, and the length the
// caller counts (text length + 2). The block may hold more than that, so that appending
// grows it geometrically instead of once per output block.
struct MemoryText {
  char* text = nullptr;
  std::uint32_t length = 0;  // text length + 2
  std::size_t capacity = 0;  // bytes of the block we allocated; 0 while it is the caller's
};
MemoryText memory;

// Appends n bytes behind the text; false when no memory is left (the text stays whole).
bool append_to_memory(const std::uint8_t* bytes, std::size_t n) {
  const std::size_t text_length = memory.length - 2;
  const std::size_t needed = memory.length + n;
  if (memory.capacity < needed) {
    std::size_t capacity = std::max<std::size_t>(needed, memory.capacity * 2);
    capacity = std::max<std::size_t>(capacity, 4096);
    char* block = static_cast<char*>(std::malloc(capacity));
    if (!block) return false;
    if (memory.text) std::memcpy(block, memory.text, text_length);
    std::free(memory.text);
    memory.text = block;
    memory.capacity = capacity;
  }
  std::memcpy(memory.text + text_length, bytes, n);
  memory.length = static_cast<std::uint32_t>(memory.length + n);
  memory.text[memory.length - 2] = '\0';
  return true;
}

// The current entry's name up to a zero byte.
std::string_view entry_name() {
  std::string_view raw = archive_header.name_bytes();
  std::size_t zero = raw.find('\0');
  return zero == std::string_view::npos ? raw : raw.substr(0, zero);
}

// What stands for "USERDIR": user_path without a trailing backslash, since the names carry
// their own ("USERDIR\BIN" under C:\ is C:\BIN, not C:\\BIN).
std::string_view user_dir_value() {
  std::string_view value = user_path;
  if (!value.empty() && value.back() == '\\') value.remove_suffix(1);
  return value;
}

// An archive whose entry climbs out of its destination, or whose headers end early, is
// damaged: the reading stops and a running installation ends as failed, which the run
// reports as "Error unpacking files, Installer may be corrupt!".
void report_damaged_archive(const char* why) {
  diagnostic("\nError: archive is broken (%s)\n", why);
  fail_running_installation();
}

void notify_progress() {
  HWND window = destination.progress_window ? destination.progress_window() : 0;
  if (window) WinSendMsg(window, WM_USER, nullptr, nullptr);
}

// Gives the path the entry's date and time as its creation, last-access and last-write
// stamps; the attributes are written back as they were read.
void stamp(const std::string& path, std::uint32_t date_time) {
  FILESTATUS3 info{};
  if (DosQueryPathInfo(path.c_str(), FIL_STANDARD, &info, sizeof info) != NO_ERROR) return;
  const std::uint16_t date = dos_date_of(date_time);
  const std::uint16_t time = dos_time_of(date_time);
  for (FDATE* d : {&info.fdateCreation, &info.fdateLastAccess, &info.fdateLastWrite})
    std::memcpy(d, &date, 2);
  for (FTIME* t : {&info.ftimeCreation, &info.ftimeLastAccess, &info.ftimeLastWrite})
    std::memcpy(t, &time, 2);
  DosSetPathInfo(path.c_str(), FIL_STANDARD, &info, sizeof info, 0);
}

// The OS/2 error behind a failed write_block: the handler's, the host's, or a full disk
// for a write that fell short.
APIRET write_failure(long written) {
  if (written < -1 || (written == -1 && destination.write)) return static_cast<APIRET>(-written);
  if (written < 0 && errno) return os2_error_of_errno(errno);
  return ERROR_DISK_FULL;
}

long write_block(int handle, const std::uint8_t* data, std::size_t n) {
  if (destination.write) return destination.write(handle, data, n);
  return ::write(handle, data, n);
}

void close_handle(int handle) {
  if (destination.close)
    destination.close(handle);
  else
    ::close(handle);
}

// One file entry, from its header to its time stamps. False when the archive turned out
// damaged at this entry: the loop stops.
bool extract_entry(const char* name_filter, std::uint8_t* out) {
  const FileHeaderFields file = archive_header.file;
  if (archive_header.flags & kHdrHasComment) report_header_comment("File comment:");
  const std::string_view name = entry_name();
  // Checked as stored and again with the user path in it: neither may climb or break a line.
  std::string damage = entry_name_damage(name);
  const bool uses_user_dir = name.find("USERDIR") != std::string_view::npos;
  const bool disk = to_memory == 0;
  // A user path that cannot be used is the user's choice, not damage: it is reported as such
  // before the name with it in is judged.
  if (damage.empty() && uses_user_dir && disk && destination.check_user_path &&
      !destination.check_user_path())
    return false;
  const std::string path = replace_all(name, "USERDIR", user_dir_value());
  if (damage.empty()) damage = entry_name_damage(path);
  if (!damage.empty()) {
    report_damaged_archive(damage.c_str());
    return false;
  }
  diagnostic("%s\n", path.c_str());
  if (name_filter && strcasecmp(name_filter, path.c_str()) != 0) return true;
  filter_matched = true;

  start_entry();
  if (ExtractionStatus != kStatusOk) return true;

  int handle = -1;
  if (disk) {
    handle = destination.open ? destination.open(path.c_str(), file.attributes) : -1;
    if (ExtractionStatus != kStatusOk) return true;
  }

  std::size_t filled = 0;  // bytes gathered in out for the handle
  auto flush = [&] {
    if (filled == 0) return;
    errno = 0;
    long written = write_block(handle, out, filled);
    if (written < 0 || static_cast<std::size_t>(written) != filled) {
      error_box("\nWrite error\n");
      report_file_failure("write error", path.c_str(), write_failure(written));
      ExtractionStatus = kStatusWriteError;
    }
    filled = 0;
  };
  while (ExtractionStatus == kStatusOk) {
    std::size_t n = decode_block(out + filled, kOutputBlock);
    if (n == 0) break;
    if (!disk) {
      if (!append_to_memory(out, n)) {
        error_box("\nNot enough memory or dictionary of archive too large.\n");
        ExtractionStatus = kStatusNoMemory;
      }
    } else if (handle >= 0) {
      filled += n;
      if (filled + kOutputBlock > kWriteBuffer) flush();
    }
    // Without a handle the block is dropped: the entry is still decoded, so that a solid
    // archive's dictionary stays complete.
  }
  flush();
  report_interrupt();

  if (entry_crc() != file.crc && install_state != 2) error_box("CRC error reading archive!");
  if (handle >= 0) close_handle(handle);
  if (disk && (handle >= 0 || (file.attributes & kAttrDirectory))) stamp(path, file.time);
  if (ExtractionStatus != kStatusOk && handle >= 0) DosDelete(path.c_str());
  return true;
}

void entry_loop(const char* name_filter, std::uint8_t* out) {
  for (;;) {
    report_interrupt();
    if (ExtractionStatus != kStatusOk) return;
    if (!read_header(true)) {
      if (header_cut_short()) report_damaged_archive("the archive ends inside a header");
      return;
    }
    if (archive_header.type != kTypeFile) continue;
    if (install_state == 2) return;
    ++payload_file.files_done;
    notify_progress();
    if (!extract_entry(name_filter, out)) return;
  }
}

struct sigaction previous_interrupt;
bool interrupt_installed = false;

void remove_interrupt_handler() {
  if (interrupt_installed) sigaction(SIGINT, &previous_interrupt, nullptr);
  interrupt_installed = false;
}

}  // namespace

void set_destination_handler(const DestinationHandler& handler) { destination = handler; }
const DestinationHandler& destination_handler() { return destination; }

void interrupt_extraction() { on_interrupt(SIGINT); }

bool last_extraction_found() { return filter_matched; }

void install_interrupt_handler() {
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

void reset_engine() {
  reset_reader();
  reset_decoder();
  ExtractionStatus = kStatusOk;
  overwrite_all = 0;
  interrupted = false;
}

int extract_archive(const char* name_filter) {
  std::unique_ptr<std::uint8_t[]> out(new (std::nothrow) std::uint8_t[kWriteBuffer]);
  if (!out) ExtractionStatus = kStatusNoMemory;
  start_engine();
  install_interrupt_handler();
  diagnostic("\nProcessing archive: %s\n\n", kArchiveName);
  if (name_filter) overwrite_all = 1;
  filter_matched = false;

  if (ExtractionStatus == kStatusOk && locate_archive()) {
    if (archive_info.volume != 0)
      diagnostic("\nFirst volume of archive required!\n");
    else
      entry_loop(name_filter, out.get());
    archive_window.rewind();
    if (ExtractionStatus != kStatusOk) diagnostic("\nError occurred\n");
  }
  stop_engine();
  remove_interrupt_handler();
  report_interrupt();
  return 0;
}

int extract_package(const char* name_filter) {
  if (!payload_file.stream) {
    set_archive_window(nullptr, 0, 0);
    return extract_archive(name_filter);
  }
  StdioSource source(payload_file.stream);
  set_archive_window(&source, static_cast<std::uint64_t>(payload_file.archive_offset),
                     static_cast<std::uint64_t>(payload_file.archive_size));
  extract_archive(name_filter);
  set_archive_window(nullptr, 0, 0);
  return 0;
}

namespace {

// What extract_to_temp and extract_to_memory share: the temporary directory, the old copy
// deleted, package 0 located and the one file extracted.
void extract_single(const char* name) {
  if (destination.enter_temp_directory) destination.enter_temp_directory();
  DosDelete(name);
  locate_package(0);
  reset_engine();
  extract_package(name);
}

}  // namespace

int extract_to_temp(const char* name) {
  single_file = 1;
  extract_single(name);
  single_file = 0;
  return 0;
}

char* extract_to_memory(const char* name, char* text, std::uint32_t* length) {
  single_file = 1;
  to_memory = 1;
  // A length below 2 cannot describe a terminated text: take it as empty.
  memory = MemoryText{text, text && *length >= 2 ? *length : 2, 0};
  extract_single(name);
  to_memory = 0;
  single_file = 0;
  if (memory.capacity != 0) *length = memory.length;  // unchanged when nothing was appended
  char* result = memory.text;
  memory = MemoryText{};
  return result;
}

}  // namespace pmsfx
