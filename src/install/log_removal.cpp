// Deleting the files of an aborted run, as its section of the install log lists them.
#include <cstdio>
#include <cstring>

#include "install/install_log.h"
#include "install/run_state.h"
#include "payload/payload_reader.h"
#include "payload/variables.h"
#include "platform/cp/cp.h"
#include "platform/pm/pm.h"

namespace pmsfx {
namespace {

// fgets-sized pieces: a longer line is read as several, the same way in both passes.
constexpr int kLineCapacity = 8196;

}  // namespace

void remove_installed_files(const char* log_path, const char* app_name, const char* app_version) {
  std::FILE* in = cp_fopen(log_path, "rb");
  if (!in) return;
  char line[kLineCapacity];

  // First pass: the line count right after the <Version> line of the last matching section.
  long count = 0;
  long section = -1;
  while (std::fgets(line, kLineCapacity, in)) {
    ++count;
    if (line[0] != '[' || !std::strstr(line, app_name) || std::feof(in)) continue;
    if (!std::fgets(line, kLineCapacity, in)) break;
    ++count;
    if (std::strstr(line, "<Version>") && std::strstr(line, app_version)) section = count;
  }
  if (section < 0) {
    std::fclose(in);
    return;
  }

  // Second pass: the files of that section, up to its <End>.
  std::rewind(in);
  for (long skipped = 0; skipped < section && std::fgets(line, kLineCapacity, in); ++skipped) {
  }
  while (std::fgets(line, kLineCapacity, in)) {
    if (std::strstr(line, "<End>")) break;
    if (!std::strstr(line, "<FileInst>")) continue;
    if (char* path = std::strchr(line, ',')) {
      ++path;
      std::size_t length = std::strlen(path);
      for (int dropped = 0;
           dropped < 2 && length > 0 && (path[length - 1] == '\r' || path[length - 1] == '\n');
           ++dropped)
        path[--length] = '\0';
      DosDelete(path);
    }
    payload_file.files_done -= 1;
    WinSendMsg(current_installation().install_window, WM_USER, 0, 0);
  }
  std::fclose(in);
}

void remove_installed_files() {
  remove_installed_files(current_installation().install_log_path, payload_header.app_name.c_str(),
                         payload_header.app_version.c_str());
}

}  // namespace pmsfx
