// OS/2 path resolution over the drive map: drive, current directory, "." and "..", letter
// case, and the rule that no path leaves its drive's folder.
#include <dirent.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/cp/cp_state.h"
#include "platform/cp/folder_index.h"

namespace pmsfx::cp {

std::mutex& state_mutex() {
  static std::mutex m;
  return m;
}

std::mutex& files_mutex() {
  static std::mutex m;
  return m;
}

State& state() {
  static State s;
  return s;
}

namespace {

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool valid_char(unsigned char c, bool pattern) {
  if (c < 0x20) return false;
  if (std::strchr("<>|\":", c)) return false;
  if (!pattern && (c == '*' || c == '?')) return false;
  return true;
}

// Case-insensitive glob; '*' any run, '?' one character.
bool glob(const char* p, const char* n) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*p == '*') {
      star = p++;
      resume = n;
    } else if (*p && (*p == '?' || fold(*p) == fold(*n))) {
      ++p;
      ++n;
    } else if (star) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}

// Folders an earlier walk found under exactly the spelling asked for, through no link: the
// drive's root and the names, joined by "\\", give the host folder with its device and inode.
// A walk starts from the deepest such folder on its way once one lstat shows it is still that
// folder. Only exact spellings are kept, so the answer is the one the full walk would give
// (an exact match always wins); a folder renamed, removed or replaced fails the check.
struct KnownFolder {
  std::string host;
  dev_t device;
  ino_t inode;
};
constexpr std::size_t kKnownFolderLimit = 4096;

std::unordered_map<std::string, KnownFolder>& known_folders() {
  static std::unordered_map<std::string, KnownFolder> folders;
  return folders;
}

void remember_folder(const std::string& key, const std::string& host, const struct stat& st) {
  auto& folders = known_folders();
  if (folders.size() >= kKnownFolderLimit) folders.clear();
  folders[key] = KnownFolder{host, st.st_dev, st.st_ino};
}

}  // namespace

bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

bool matches(const std::string& pattern, const std::string& name) {
  if (glob(pattern.c_str(), name.c_str())) return true;
  // "NAME.*" and "NAME." also match a name that has no extension at all.
  bool dotless = name.find('.') == std::string::npos;
  if (dotless && pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0)
    return glob(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
  if (dotless && !pattern.empty() && pattern.back() == '.')
    return glob(pattern.substr(0, pattern.size() - 1).c_str(), name.c_str());
  return false;
}

bool inside(const std::string& root, const std::string& p) {
  if (root == "/") return !p.empty() && p[0] == '/';
  return p == root ||
         (p.size() > root.size() && p.compare(0, root.size(), root) == 0 && p[root.size()] == '/');
}

bool find_entry(const std::string& dir, const std::string& name, std::string& found) {
  struct stat dir_st, st;
  if (::stat(dir.c_str(), &dir_st) != 0) return false;
  return find_entry(dir, dir_st, name, found, st) != FoundEntry::none;
}

FoundEntry find_entry(const std::string& dir, const struct stat& dir_st, const std::string& name,
                      std::string& found, struct stat& st) {
  std::string spelling;
  switch (indexed_lookup(dir, dir_st, name, spelling)) {
    case IndexAnswer::missing:
      return FoundEntry::none;
    case IndexAnswer::found:
      if (spelling != name) {
        found = spelling;
        return FoundEntry::name_only;
      }
      if (::lstat((dir + "/" + name).c_str(), &st) == 0) {
        found = name;
        return FoundEntry::with_status;
      }
      break;  // gone in between: ask the folder itself
    case IndexAnswer::unknown:
      if (::lstat((dir + "/" + name).c_str(), &st) == 0) {
        found = name;
        return FoundEntry::with_status;
      }
      // A miss reads the whole folder; the index makes that read the last one.
      if (build_folder_index(dir, dir_st)) return find_entry(dir, dir_st, name, found, st);
      break;
  }
  DIR* d = ::opendir(dir.c_str());
  if (!d) return FoundEntry::none;
  bool any = false;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    // Of several spellings the smallest wins, so the choice does not depend on readdir order.
    if (same_name(n, name) && (!any || n < found)) {
      found = n;
      any = true;
    }
  }
  ::closedir(d);
  return any ? FoundEntry::name_only : FoundEntry::none;
}

std::string Resolved::os2() const {
  std::string s{drive, ':', '\\'};
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) s += '\\';
    s += names[i];
  }
  return s;
}

APIRET resolve(const char* path, Resolved& out, bool last_is_pattern) {
  out = Resolved{};
  if (!path || !*path) return ERROR_PATH_NOT_FOUND;
  const std::size_t size = std::strlen(path);
  auto separator = [](char c) { return c == '\\' || c == '/'; };

  State& s = state();
  size_t pos = 0;
  char letter = s.current;
  if (size >= 2 && path[1] == ':') {
    char l = fold(path[0]);
    if (l < 'A' || l > 'Z') return ERROR_INVALID_DRIVE;
    letter = l;
    pos = 2;
  }
  const Drive& drive = s.drives[letter - 'A'];
  if (!drive.mapped) return ERROR_INVALID_DRIVE;
  out.drive = letter;

  // Take the components apart and apply "." and ".." (".." at the root stays there).
  std::vector<std::string>& names = out.names;
  if (pos >= size || !separator(path[pos])) names = drive.cwd;
  // The last component is the pattern when asked; the ones before it are names.
  for (size_t start = pos; start <= size;) {
    size_t end = start;
    while (end < size && !separator(path[end])) ++end;
    const char* c = path + start;
    const size_t n = end - start;
    const bool pattern = last_is_pattern && end == size;
    start = end + 1;
    if (n == 0 || (n == 1 && c[0] == '.' && !pattern)) {
      if (pattern) names.emplace_back();  // an empty pattern after a trailing separator
      continue;
    }
    if (n == 2 && c[0] == '.' && c[1] == '.' && !pattern) {
      if (!names.empty()) names.pop_back();
      continue;
    }
    if (n >= CCHMAXPATHCOMP) return ERROR_FILENAME_EXCED_RANGE;
    for (size_t k = 0; k < n; ++k)
      if (!valid_char(static_cast<unsigned char>(c[k]), pattern)) return ERROR_INVALID_NAME;
    names.emplace_back(c, n);
  }

  size_t length = 3;
  for (size_t i = 0; i < names.size(); ++i) length += names[i].size() + (i ? 1 : 0);
  if (length >= CCHMAXPATH) return ERROR_FILENAME_EXCED_RANGE;

  // Walk the host folders. Every existing step is taken through realpath, so a link is only
  // followed while its target stays inside the drive.
  out.parent_host = drive.root;

  // key: the drive's root and names[0..count) joined by "\\", the key of a known folder;
  // first that of the deepest folder before the last name (which is always looked up),
  // shortened name by name while no known folder matches.
  size_t walk_from = 0;
  size_t known_limit = names.empty() ? 0 : names.size() - 1;
  std::string key;
  key.reserve(length + drive.root.size() + 64);
  key = drive.root;
  for (size_t i = 0; i < known_limit; ++i) (key += '\\') += names[i];
  const std::string* dir = &drive.root;
  for (size_t count = known_limit; count > 0; --count) {
    auto& folders = known_folders();
    auto it = folders.find(key);
    if (it != folders.end()) {
      struct stat st;
      if (::lstat(it->second.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
          st.st_dev == it->second.device && st.st_ino == it->second.inode) {
        out.host = it->second.host;
        dir = &out.host;
        out.st = st;
        walk_from = count;
        break;
      }
      folders.erase(it);
    }
    key.resize(key.size() - names[count - 1].size() - 1);
  }
  // A remembered folder that passed its check lies inside the drive's folder, which
  // therefore exists.
  if (walk_from == 0) {
    out.exists = ::stat(dir->c_str(), &out.st) == 0 && S_ISDIR(out.st.st_mode);
    if (!out.exists) return ERROR_NOT_READY;
  }
  bool exact = true;  // every name so far found as spelt, and no link on the way

  std::string host;  // the host path of the step being taken
  for (size_t i = walk_from; i < names.size(); ++i) {
    bool last = i + 1 == names.size();
    out.parent_host = *dir;
    if (last && last_is_pattern) {
      out.host = *dir + "/" + names[i];
      out.exists = false;
      break;
    }
    std::string found;
    struct stat lst;
    FoundEntry entry = find_entry(*dir, out.st, names[i], found, lst);
    if (entry == FoundEntry::none) {
      if (!last) return ERROR_PATH_NOT_FOUND;
      out.host = *dir + "/" + names[i];
      out.exists = false;
      break;
    }
    if (found != names[i]) exact = false;
    if (exact) (key += '\\') += found;
    names[i] = std::move(found);
    host.assign(*dir).append(1, '/').append(names[i]);
    // An exact match comes with its status; a spelling found by reading the folder does not.
    if (entry == FoundEntry::name_only && ::lstat(host.c_str(), &lst) != 0)
      return from_errno(errno);
    if (S_ISLNK(lst.st_mode)) {
      exact = false;
      char real[PATH_MAX];
      if (!::realpath(host.c_str(), real) || !inside(drive.root, real)) return ERROR_ACCESS_DENIED;
      host = real;
      if (::stat(host.c_str(), &lst) != 0) return ERROR_ACCESS_DENIED;
    }
    if (!last && !S_ISDIR(lst.st_mode)) return ERROR_PATH_NOT_FOUND;
    if (exact && S_ISDIR(lst.st_mode)) remember_folder(key, host, lst);
    out.host.swap(host);
    dir = &out.host;
    out.st = lst;
    out.exists = true;
  }
  if (names.empty()) out.host = drive.root;
  return NO_ERROR;
}

APIRET from_errno(int e) {
  switch (e) {
    case 0:
      return NO_ERROR;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EIO:
      return ERROR_WRITE_FAULT;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case ENODEV:
    case ENXIO:
      return ERROR_NOT_READY;
    default:
      return ERROR_ACCESS_DENIED;  // EACCES, EPERM, EEXIST, ENOTEMPTY, EISDIR, ...
  }
}

bool is_restart_device(const char* path) {
  if (!path) return false;
  if (path[0] != '\0' && path[1] == ':') path += 2;
  static constexpr char kDevice[] = "\\DEV\\DOS$";
  for (const char* d = kDevice; *d; ++d, ++path) {
    const char c = *path == '/' ? '\\' : fold(*path);
    if (c != *d) return false;
  }
  return *path == '\0';
}

}  // namespace pmsfx::cp
