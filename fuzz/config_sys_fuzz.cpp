// The CONFIG.SYS editor on a random CONFIG.SYS and random header lists. The input is five
// texts separated by NUL bytes: the file, config_line_list, config_set_list,
// config_path_list and install_path. Whatever the lists hold, the edit must leave a
// CONFIG.SYS, keep the previous file byte for byte as CONFIG.NST and leave no temporary
// file behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_drive.h"
#include "fuzz_input.h"
#include "install/config_sys.h"
#include "install/install_log.h"
#include "install/selection.h"
#include "payload/payload_reader.h"
#include "payload/variables.h"
#include "platform/cp/cp.h"

namespace {

constexpr char kConfig[] = "C:\\CONFIG.SYS";
constexpr char kBackup[] = "C:\\CONFIG.NST";
constexpr char kLog[] = "C:\\OS2\\INSTALL\\DODODI.LOG";

bool write_file(const char* path, const std::string& bytes) {
  std::FILE* out = pmsfx::cp_fopen(path, "wb");
  if (!out) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && ok;
}

bool read_file(const char* path, std::string& bytes) {
  std::FILE* in = pmsfx::cp_fopen(path, "rb");
  if (!in) return false;
  bytes.clear();
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) bytes.append(block, n);
  std::fclose(in);
  return true;
}

bool exists(const std::string& path) {
  FILESTATUS3 info;
  return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &info, sizeof info) == NO_ERROR;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pmsfx::fuzz::map_fuzz_drive();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pmsfx;
  auto parts = fuzz::split_input(data, size, 5);
  const std::string& original = parts[0];
  DosDelete(kBackup);
  DosDelete(kLog);
  if (!write_file(kConfig, original)) std::abort();

  payload_header = PayloadHeader{};
  payload_header.config_line_list = parts[1];
  payload_header.config_set_list = parts[2];
  payload_header.config_path_list = parts[3];
  set_path(current_installation().install_path, parts[4]);
  set_path(current_installation().user_path, "C:\\USER");
  for (int i = 0; i < kMaxPackages; ++i) current_installation().package_selected[i] = i % 3 != 2;

  install_log_open(kLog);
  apply_config_changes(kConfig, kBackup);
  install_log_close();

  std::string now, backup;
  if (!read_file(kConfig, now) || !read_file(kBackup, backup) || backup != original) std::abort();
  if (exists(config_temp_path(kConfig)) || exists(config_backup_temp_path(kConfig)) ||
      exists("C:\\PMSFXCFG.OLD"))
    std::abort();
  return 0;
}
