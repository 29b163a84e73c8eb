#include "install/install_log.h"

#include <cstdarg>
#include <cstring>

#include "platform/cp/cp.h"

namespace pmsfx {

bool install_log_open(const char* path) {
  install_log_close();
  current_installation().log.stream = cp_fopen(path, "ab");
  return current_installation().log.stream != nullptr;
}

bool install_log_is_open() { return current_installation().log.stream != nullptr; }

bool install_log_printf(const char* format, ...) {
  if (!current_installation().log.stream) return true;
  va_list args;
  va_start(args, format);
  bool ok = std::vfprintf(current_installation().log.stream, format, args) >= 0;
  va_end(args);
  // Each line goes to the system at once, so the log names every complete step even when
  // the process dies right after it.
  return std::fflush(current_installation().log.stream) == 0 && ok;
}

void install_log_close() {
  if (!current_installation().log.stream) return;
  std::fclose(current_installation().log.stream);
  current_installation().log.stream = nullptr;
}

void write_log_head(const char* app_name, const char* app_version) {
  install_log_printf("[%s]\r\n<Version>,%s\r\n<Start>\r\n", app_name, app_version);
}

}  // namespace pmsfx
