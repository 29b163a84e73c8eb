/*
 * Checks that a path given in text is the place where files would really land, by comparing its
 * text with what the system reports. Paths are compared as a drive letter plus a remainder with
 * the drive and root stripped, ignoring letter case. The user path check runs in order: test the
 * form, create the parents, then compare with the resolved name. Its success is remembered in
 * file-level state until that is reset or the user path changes.
 */
#include "install/destination_check.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/messages.h"
#include "install/install_log.h"
#include "install/installer_engine.h"
#include "payload/record_text.h"
#include "payload/variables.h"
#include "platform/cp/cp.h"

namespace pmsfx {
namespace {

std::string checked_user_path;
bool user_path_checked = false;

// path without its drive, ":\" and one trailing backslash, "/" read as "\".
std::string directory_part(const char* path) {
  std::string rest = std::strlen(path) > 3 ? std::string(path + 3) : std::string();
  for (char& c : rest)
    if (c == '/') c = '\\';
  // Only one backslash goes: "C:\A\\" leaves "A\", whose empty last component is then refused.
  if (!rest.empty() && rest.back() == '\\') rest.pop_back();
  return rest;
}

bool same_text(const std::string& a, const std::string& b) {
  // Sizes are compared first, because a comparison over four characters alone would accept "Apps2"
  // for "Apps".
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

bool is_plain_absolute_path(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length < 3 || path[1] != ':' || (path[2] != '\\' && path[2] != '/')) return false;
  // Clearing bit 0x20 folds the letter to upper case: 'c' (0x63) becomes 'C' (0x43).
  const char letter = static_cast<char>(path[0] & ~0x20);
  if (letter < 'A' || letter > 'Z' || !fits_one_record(path)) return false;
  const std::string rest = directory_part(path);
  // "C:\\" also reduces to an empty remainder, but its fourth character is a backslash, so it
  // fails.
  if (rest.empty()) return path[3] == '\0';  // the root itself
  std::size_t start = 0;
  for (;;) {
    std::size_t end = rest.find('\\', start);
    std::string_view part(rest.data() + start,
                          (end == std::string::npos ? rest.size() : end) - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

void create_directory_chain(const char* path, bool with_last) {
  char work[kPathCapacity];
  std::snprintf(work, sizeof work, "%s", path);
  const std::size_t length = std::strlen(work);
  auto create = [](const char* directory) {
    // An existing directory makes the call fail, so it gets no log line.
    if (DosCreateDir(directory, nullptr) == NO_ERROR)
      install_log_printf("<NewDir>,%s\r\n", directory);
  };
  // Starting at 3 skips the root: "C:\A\B" creates "C:\A" here, and "C:\A\B" only through
  // with_last.
  for (std::size_t i = 3; i < length; ++i) {
    if (work[i] != '\\') continue;
    work[i] = '\0';
    create(work);
    work[i] = '\\';
  }
  if (with_last) create(path);
}

bool directory_is_where_named(const char* path) {
  char full[kPathCapacity * 2];
  if (DosQueryPathInfo(path, FIL_QUERYFULLNAME, full, sizeof full) != NO_ERROR) return false;
  // The drive needs its own test since directory_part drops it.
  if ((full[0] & ~0x20) != (path[0] & ~0x20) ||
      !same_text(directory_part(full), directory_part(path)))
    return false;
  FILESTATUS3 info;
  // A missing path passes, as the user path itself may not have been created yet.
  if (DosQueryPathInfo(path, FIL_STANDARD, &info, sizeof info) != NO_ERROR) return true;
  return (info.attrFile & FILE_DIRECTORY) != 0;
}

bool current_directory_is(const char* path) {
  ULONG disk = 0, logical = 0;
  // Drives count from 1 for A, so 'C' gives 3.
  if (DosQueryCurrentDisk(&disk, &logical) != NO_ERROR ||
      disk != static_cast<ULONG>((path[0] & ~0x20) - 'A' + 1))
    return false;
  BYTE current[kPathCapacity * 2] = {};
  ULONG size = sizeof current;
  if (DosQueryCurrentDir(0, current, &size) != NO_ERROR) return false;
  // The system reports the current directory without drive or leading backslash, the same form
  // directory_part yields.
  return same_text(reinterpret_cast<const char*>(current), directory_part(path));
}

bool check_user_path() {
  if (current_installation().user_path[0] == '\0') return true;  // USERDIR then stands for nothing
  if (user_path_checked && checked_user_path == current_installation().user_path) return true;
  if (is_plain_absolute_path(current_installation().user_path))
    create_directory_chain(current_installation().user_path, false);
  if (!is_plain_absolute_path(current_installation().user_path) ||
      !directory_is_where_named(current_installation().user_path)) {
    installer_engine().control().set(ArchiveStatus::kWriteError);
    error_box("Error while creating directory \"%s\".", current_installation().user_path);
    return false;
  }
  // Stored only on success, so a failed path is checked again on the next call.
  checked_user_path = current_installation().user_path;
  user_path_checked = true;
  return true;
}

void forget_checked_user_path() {
  user_path_checked = false;
  checked_user_path.clear();
}

}  // namespace pmsfx
