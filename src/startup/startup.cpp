#include "startup/startup.h"

#include <unistd.h>

#include "common/messages.h"
#include "startup/payload/payload_reader.h"
#include "startup/payload/variables.h"

namespace pmsfx {

const char* own_executable_path(const char* start_path, const char* fallback) {
  if (start_path && *start_path && access(start_path, R_OK) == 0) return start_path;
  if (fallback && access(fallback, R_OK) == 0) return fallback;
  return start_path ? start_path : "";
}

void start_up(const char* executable_path) {
  if (!open_payload_file(executable_path)) {
    info_box("Could not open SFX archive for reading!");
    fatal_exit(kExitNoExecutable);
  }
  if (load_header() != 1) {
    info_box("Could not load all required variables!");
    fatal_exit(kExitNoTerminator);
  }
  // The default path first, then the boot drive: its letter replaces the path's own.
  set_path(install_path, payload_header.default_path);
  detect_boot_drive();
}

int installer_main(const char* start_path) {
  // The window system for the main thread comes first once the page flow needs it.
  start_up(own_executable_path(start_path));
  return run_page_flow();
}

}  // namespace pmsfx
