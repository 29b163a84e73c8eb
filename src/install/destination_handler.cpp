// The extraction driver reaches the destination files through this handler.
#include "archive/extraction.h"
#include "install/destination.h"
#include "install/run_state.h"
#include "install/temp_directory.h"
#include "platform/cp/cp.h"

namespace pmsfx {
namespace {

long write_destination(int handle, const void* data, std::size_t n) {
  ULONG written = 0;
  APIRET rc = DosWrite(static_cast<HFILE>(handle), data, static_cast<ULONG>(n), &written);
  if (rc != NO_ERROR) return -static_cast<long>(rc);
  return static_cast<long>(written);
}

void close_destination(int handle) { DosClose(static_cast<HFILE>(handle)); }

}  // namespace

void register_destination_handler() {
  DestinationHandler handler;
  handler.open = open_destination;
  handler.write = write_destination;
  handler.close = close_destination;
  handler.progress_window = [] { return install_window.load(); };
  handler.enter_temp_directory = enter_temp_directory;
  set_destination_handler(handler);
}

}  // namespace pmsfx
