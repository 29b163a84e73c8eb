#include "install/install_log.h"

#include <cstdarg>
#include <cstring>

#include "platform/cp/cp.h"

namespace pmsfx {

InstallLog install_log;

bool install_log_open(const char* path) {
  install_log_close();
  install_log.stream = cp_fopen(path, "ab");
  return install_log.stream != nullptr;
}

bool install_log_is_open() { return install_log.stream != nullptr; }

bool install_log_printf(const char* format, ...) {
  if (!install_log.stream) return true;
  va_list args;
  va_start(args, format);
  bool ok = std::vfprintf(install_log.stream, format, args) >= 0;
  va_end(args);
  // Each line goes to the system at once, so the log names every complete step even when
  // the process dies right after it.
  return std::fflush(install_log.stream) == 0 && ok;
}

void install_log_close() {
  if (!install_log.stream) return;
  std::fclose(install_log.stream);
  install_log.stream = nullptr;
}

void write_log_head(const char* app_name, const char* app_version) {
  install_log_printf("[%s]\r\n<Version>,%s\r\n<Start>\r\n", app_name, app_version);
}

}  // namespace pmsfx
