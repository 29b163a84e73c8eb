// The extraction driver reaches the destination files through this handler.
#include "archive/extraction.h"
#include "install/destination.h"
#include "platform/cp/cp.h"

namespace pmsfx {
namespace {

long write_destination(int handle, const void* data, std::size_t n) {
  ULONG written = 0;
  if (DosWrite(static_cast<HFILE>(handle), data, static_cast<ULONG>(n), &written) != NO_ERROR) return -1;
  return static_cast<long>(written);
}

void close_destination(int handle) { DosClose(static_cast<HFILE>(handle)); }

}  // namespace

void register_destination_handler() {
  DestinationHandler handler;
  handler.open = open_destination;
  handler.write = write_destination;
  handler.close = close_destination;
  set_destination_handler(handler);
}

}  // namespace pmsfx
