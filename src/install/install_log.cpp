/*
 * Writes the install log through one stream held by the current installation. The line writers
 * differ only in their format strings: they all go through install_log_printf, which flushes on
 * every call. With no stream open it writes nothing and still reports success, so callers can log
 * without checking first.
 */
#include "install/install_log.h"

#include <cstdarg>
#include <cstring>

#include "platform/cp/cp.h"

namespace pmsfx {

bool install_log_open(const char* path) {
  // Closing first keeps a second open from losing the earlier stream.
  install_log_close();
  current_installation().log.stream = cp_fopen(path, "ab");
  return current_installation().log.stream != nullptr;
}

bool install_log_is_open() { return current_installation().log.stream != nullptr; }

bool install_log_printf(const char* format, ...) {
  if (!current_installation().log.stream) return true;
  va_list args;
  va_start(args, format);
  // The result is kept, not returned at once, so that va_end and the flush still run after a
  // failed write.
  bool ok = std::vfprintf(current_installation().log.stream, format, args) >= 0;
  va_end(args);
  // Each line goes to the system at once, so the log names every complete step even when
  // the process dies right after it.
  return std::fflush(current_installation().log.stream) == 0 && ok;
}

void install_log_close() {
  if (!current_installation().log.stream) return;
  std::fclose(current_installation().log.stream);
  // Cleared so that a repeated close finds nothing to do.
  current_installation().log.stream = nullptr;
}

void write_log_head(const char* app_name, const char* app_version) {
  install_log_printf("[%s]\r\n<Version>,%s\r\n<Start>\r\n", app_name, app_version);
}

bool write_install_path_line(const char* destination) {
  return install_log_printf("<InstallPath>,%s\r\n", destination);
}

// The CRC is padded to eight digits: 0x1A2B with size 10 gives "<FileCRC>,00001A2B,10".
bool write_file_crc_line(std::uint32_t crc, std::uint64_t size) {
  return install_log_printf("<FileCRC>,%08X,%llu\r\n", static_cast<unsigned>(crc),
                            static_cast<unsigned long long>(size));
}

bool write_wps_replaced_line(const char* object_id) {
  return install_log_printf("<WPSReplaced>,%s\r\n", object_id);
}

bool write_completed_line() { return install_log_printf("<Completed>\r\n"); }

bool write_uninstall_head(const char* app_name, const char* app_version) {
  return install_log_printf("[%s]\r\n<Version>,%s\r\n", app_name, app_version);
}

bool write_uninstalled_line(const char* destination) {
  return install_log_printf("<Uninstalled>,%s\r\n", destination);
}

}  // namespace pmsfx
