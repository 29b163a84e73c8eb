// Shared state of the Control Program stand-in and the helpers its calls have in common.
// Everything here expects the caller to hold state_mutex().
#pragma once

#include <sys/stat.h>

#include <array>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/cp/cp.h"

namespace pmsfx::cp {

struct Drive {
  bool mapped = false;
  std::string root;              // real host path of the drive's folder, no trailing "/"
  std::vector<std::string> cwd;  // current directory, components as found on disk
};

struct FindEntry {
  std::string name;
  FILESTATUS3 info;
};

struct FindState {
  std::vector<FindEntry> entries;
  size_t next = 0;
};

struct OpenFile {
  std::string host_path;
  bool device = false;  // the restart device
  // Created by this handle's DosOpen (not replaced): it has no stamps or attributes stored
  // beside it but the attribute bits below (none stored when they are the default).
  bool fresh = false;
  ULONG stored_attributes = 0;
};

struct State {
  std::array<Drive, 26> drives;
  char current = 'C';
  char boot = 'C';
  bool restart_device = false;
  ULONG hard_errors = FERR_ENABLEHARDERR;
  std::map<HDIR, FindState> finds;
  HDIR next_hdir = 2;
  // Guarded by files_mutex, not state_mutex.
  std::map<HFILE, OpenFile> files;
};

std::mutex& state_mutex();
// The open files' table (State::files) has a lock of its own, held only for a look-up or a
// change of the table: a thread writing or closing its files never waits for another
// thread's path resolution and creation under state_mutex. Taken after state_mutex where both
// are held.
std::mutex& files_mutex();
State& state();

// A path taken apart and found on the host.
struct Resolved {
  char drive = 0;                  // 'A'..'Z'
  std::vector<std::string> names;  // components; existing ones in the case found on disk
  std::string host;                // host path of the whole path
  std::string parent_host;         // host path of the parent directory (the root for a root)
  bool exists = false;             // the last component (or the root) exists
  struct stat st {};               // its status (of the link target for a link), when it exists
  bool is_root() const { return names.empty(); }
  bool is_dir() const { return exists && S_ISDIR(st.st_mode); }
  std::string os2() const;  // "C:\A\B"
};

// Resolves path. With last_is_pattern the last component is a search pattern: it may hold
// "*" and "?" and is not looked up. Errors: ERROR_INVALID_DRIVE, ERROR_PATH_NOT_FOUND (empty
// path, missing parent or parent not a directory), ERROR_INVALID_NAME, ERROR_FILENAME_EXCED_RANGE,
// ERROR_ACCESS_DENIED (a link leading out of the drive).
APIRET resolve(const char* path, Resolved& out, bool last_is_pattern = false);

// Looks up a component in a host directory without regard to case (an exact match first).
// Returns false when there is none.
bool find_entry(const std::string& dir, const std::string& name, std::string& found);
// The same, for resolve, in a folder whose status is dir_st: an exact match also fills st
// (its lstat), which saves a second lstat per component; another spelling leaves st to the
// caller. A folder looked at before answers from its index (folder_index.h).
enum class FoundEntry { none, with_status, name_only };
FoundEntry find_entry(const std::string& dir, const struct stat& dir_st, const std::string& name,
                      std::string& found, struct stat& st);

// True when host path p lies in root (or is root).
bool inside(const std::string& root, const std::string& p);

bool same_name(const std::string& a, const std::string& b);  // ASCII letters without case

// Maps an errno value to the Control Program's error code.
APIRET from_errno(int e);

// Standard information of a host path whose status is st.
FILESTATUS3 file_status(const std::string& host, const struct stat& st);
// Applies stamps and attributes (FIL_STANDARD semantics) to an existing host path.
APIRET apply_file_status(const std::string& host, const struct stat& st, const FILESTATUS3& fs);
// Sets the hidden, system and archived bits kept beside a file.
int store_attributes(const std::string& host, ULONG attributes);
// The bits a file without stored attributes has.
constexpr ULONG kDefaultFileAttributes = FILE_ARCHIVED;
// True when the host file counts as read-only (no write bit for anyone; root's rights aside).
inline bool read_only(const struct stat& st) {
  return !S_ISDIR(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Extended attributes of an existing path (DosQueryPathInfo FIL_QUERYEASFROMLIST and
// DosSetPathInfo FIL_QUERYEASIZE).
APIRET query_eas(const Resolved& r, EAOP2& op);
APIRET write_eas(const Resolved& r, EAOP2& op);

// Wildcard match without regard to case, with OS/2's "*.*" and trailing "." rules.
bool matches(const std::string& pattern, const std::string& name);

// The restart device's name, with or without a drive.
bool is_restart_device(const char* path);

}  // namespace pmsfx::cp
