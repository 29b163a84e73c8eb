/*
 * Moves a file aside under a hidden name before it is replaced, and later restores or deletes it.
 * keep_replaced_file logs the path, renames the file and adds the path to a list under a mutex.
 * restore_kept_files and discard_kept_files both empty that list, so whichever comes first settles
 * the run's files. recover_kept_files takes its paths from the log instead, as the list does not
 * outlive the process.
 */
#include "install/kept_files.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "install/destination.h"
#include "install/install_log.h"
#include "install/installer_engine.h"
#include "platform/cp/cp.h"

namespace pmsfx {
namespace {

constexpr const char* kKeptPrefix = ".pmsfx-kept.";
constexpr const char* kKeptTag = "<FileKept>,";
constexpr int kLineCapacity = 8196;

// The absolute paths of the files this run has kept, in the order it kept them.
std::mutex kept_mutex;
std::vector<std::string> kept;

bool exists(const std::string& path, FILESTATUS3* info = nullptr) {
  FILESTATUS3 local;
  return DosQueryPathInfo(path.c_str(), FIL_STANDARD, info ? info : &local, sizeof local) ==
         NO_ERROR;
}

void set_hidden(const std::string& path, bool hidden) {
  FILESTATUS3 info;
  // The whole record is read first, so writing it back changes the hidden bit and keeps the file's
  // dates.
  if (!exists(path, &info)) return;
  info.attrFile = hidden ? (info.attrFile | FILE_HIDDEN) : (info.attrFile & ~FILE_HIDDEN);
  DosSetPathInfo(path.c_str(), FIL_STANDARD, &info, sizeof info, 0);
}

// Puts the kept copy of path back; what stands at path is deleted first.
void put_back(const std::string& path) {
  const std::string hidden = kept_name(path);
  // Must come before the delete: without a hidden copy, the file at path may be the only one. Log
  // lines already settled therefore change nothing.
  if (!exists(hidden)) return;
  DosDelete(path.c_str());
  if (DosMove(hidden.c_str(), path.c_str()) == NO_ERROR) set_hidden(path, false);
}

std::vector<std::string> take_kept() {
  std::lock_guard lock(kept_mutex);
  std::vector<std::string> all;
  // Swapping empties the shared list in one step, and the callers then work on files without
  // holding the mutex.
  all.swap(kept);
  return all;
}

}  // namespace

std::string kept_name(const std::string& path) {
  std::size_t slash = path.find_last_of("\\/");
  // "C:\APP\A.DLL" becomes "C:\APP\.pmsfx-kept.A.DLL"; without a slash, "C:A.DLL" keeps its drive
  // and becomes "C:.pmsfx-kept.A.DLL".
  std::size_t start =
      slash == std::string::npos ? (path.size() >= 2 && path[1] == ':' ? 2 : 0) : slash + 1;
  return path.substr(0, start) + kKeptPrefix + path.substr(start);
}

bool keep_replaced_file(const char* name) {
  // The open check is needed because install_log_printf also returns true when no log is open,
  // which would let an unlogged rename through.
  if (installer_engine().single_file() || !install_log_is_open()) return false;
  FILESTATUS3 info;
  if (!exists(name, &info) || (info.attrFile & (FILE_READONLY | FILE_DIRECTORY))) return false;
  const std::string path = logged_path(name);
  const std::string hidden = kept_name(path);
  DosDelete(hidden.c_str());  // a copy no log line names any more
  // Logged first: a copy the log does not name would be lost if the program died here.
  if (!install_log_printf("%s%s\r\n", kKeptTag, path.c_str())) return false;
  if (DosMove(path.c_str(), hidden.c_str()) != NO_ERROR) return false;
  set_hidden(hidden, true);
  std::lock_guard lock(kept_mutex);
  kept.push_back(path);
  return true;
}

void restore_kept_files() {
  for (const std::string& path : take_kept()) put_back(path);
}

void discard_kept_files() {
  for (const std::string& path : take_kept()) {
    if (exists(path))
      DosDelete(kept_name(path).c_str());
    else
      put_back(path);
  }
}

void recover_kept_files(const char* log_path) {
  std::FILE* in = cp_fopen(log_path, "rb");
  if (!in) return;
  char line[kLineCapacity];
  const std::size_t tag_length = std::strlen(kKeptTag);
  while (std::fgets(line, kLineCapacity, in)) {
    if (std::strncmp(line, kKeptTag, tag_length) != 0) continue;
    std::string path = line + tag_length;
    while (!path.empty() && (path.back() == '\r' || path.back() == '\n')) path.pop_back();
    if (!path.empty()) put_back(path);
  }
  std::fclose(in);
}

}  // namespace pmsfx
