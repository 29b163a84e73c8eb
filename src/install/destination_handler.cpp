// The extraction driver reaches the destination files through this handler.
#include <cstdint>

#include "archive/extraction.h"
#include "archive/extraction_state.h"
#include "install/destination.h"
#include "install/destination_check.h"
#include "install/run.h"
#include "install/run_observer.h"
#include "install/run_state.h"
#include "install/temp_directory.h"
#include "platform/cp/cp.h"

namespace pmsfx {
namespace {

// Bytes written to the file open for the run, for its observer (one file at a time).
std::uint64_t bytes_of_file = 0;
bool file_failed = false;

int open_for_run(const char* name, std::uint32_t attributes) {
  bytes_of_file = 0;
  file_failed = false;
  return open_destination(name, attributes);
}

long write_destination(int handle, const void* data, std::size_t n) {
  ULONG written = 0;
  APIRET rc = DosWrite(static_cast<HFILE>(handle), data, static_cast<ULONG>(n), &written);
  bytes_of_file += written;
  if (rc != NO_ERROR || written != n) file_failed = true;
  if (rc != NO_ERROR) return -static_cast<long>(rc);
  return static_cast<long>(written);
}

void close_destination(int handle) {
  DosClose(static_cast<HFILE>(handle));
  RunObserver* observer = run_observer();
  // A file cut short is deleted right after this; it was not installed.
  if (observer && !file_failed && ExtractionStatus == kStatusOk && run_in_progress())
    observer->file_written(bytes_of_file);
}

}  // namespace

void register_destination_handler() {
  DestinationHandler handler;
  handler.open = open_for_run;
  handler.write = write_destination;
  handler.close = close_destination;
  handler.progress_window = [] { return current_installation().install_window.load(); };
  handler.enter_temp_directory = enter_temp_directory;
  handler.check_user_path = check_user_path;
  forget_checked_user_path();
  set_destination_handler(handler);
}

}  // namespace pmsfx
