#include "platform/cp/folder_index.h"

#include <dirent.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace pmsfx::cp {
namespace {

// Folders beyond this many are read on every miss, as without an index.
constexpr std::size_t kIndexLimit = 1024;
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

std::string folded(const std::string& name) {
  std::string f = name;
  for (char& c : f)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return f;
}

struct FolderIndex {
  dev_t device = 0;
  ino_t inode = 0;
  int watch = -1;
  // Folded name to the spellings on disk (almost always one).
  std::unordered_map<std::string, std::vector<std::string>> names;

  void add(const std::string& n) {
    std::vector<std::string>& spellings = names[folded(n)];
    if (std::find(spellings.begin(), spellings.end(), n) == spellings.end()) spellings.push_back(n);
  }
  void remove(const std::string& n) {
    auto it = names.find(folded(n));
    if (it == names.end()) return;
    std::vector<std::string>& spellings = it->second;
    spellings.erase(std::remove(spellings.begin(), spellings.end(), n), spellings.end());
    if (spellings.empty()) names.erase(it);
  }
};

struct Indexes {
  int fd = -1;
  bool unavailable = false;  // inotify could not be had: never try again
  std::unordered_map<std::string, FolderIndex> by_folder;
  std::unordered_map<int, std::string> folder_of_watch;

  void drop_all() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    by_folder.clear();
    folder_of_watch.clear();
  }
  void drop(int watch, bool remove_watch) {
    auto it = folder_of_watch.find(watch);
    if (it == folder_of_watch.end()) return;
    by_folder.erase(it->second);
    folder_of_watch.erase(it);
    if (remove_watch) ::inotify_rm_watch(fd, watch);
  }
};

Indexes& indexes() {
  static Indexes i;
  return i;
}

// A child of fork shares the parent's inotify queue; reading it there would take the
// parent's events. The child starts over with a queue of its own.
bool forked = false;
void after_fork_in_child() { forked = true; }

bool ready() {
  Indexes& ix = indexes();
  static bool hooked = (::pthread_atfork(nullptr, nullptr, after_fork_in_child), true);
  (void)hooked;
  if (forked) {
    forked = false;
    ix.drop_all();
  }
  if (ix.fd >= 0) return true;
  if (ix.unavailable) return false;
  ix.fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (ix.fd < 0) ix.unavailable = true;
  return ix.fd >= 0;
}

// Applies every change reported since the last call. True when an index was dropped.
bool catch_up() {
  bool dropped = false;
  Indexes& ix = indexes();
  alignas(inotify_event) char buf[64 * 1024];
  for (;;) {
    ssize_t n = ::read(ix.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return dropped;  // EAGAIN: nothing more
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      if (e->mask & IN_Q_OVERFLOW) {
        ix.drop_all();  // changes were lost: every index is rebuilt when next needed
        return true;
      }
      if (e->mask & IN_IGNORED) {
        ix.drop(e->wd, false);
        dropped = true;
        continue;
      }
      if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
        ix.drop(e->wd, true);
        dropped = true;
        continue;
      }
      auto it = ix.folder_of_watch.find(e->wd);
      if (it == ix.folder_of_watch.end() || e->len == 0) continue;
      // Looked up, never inserted: an index found before this call stays valid.
      auto folder = ix.by_folder.find(it->second);
      if (folder == ix.by_folder.end()) continue;
      if (e->mask & (IN_CREATE | IN_MOVED_TO)) folder->second.add(e->name);
      if (e->mask & (IN_DELETE | IN_MOVED_FROM)) folder->second.remove(e->name);
    }
    // A short read took everything there was.
    if (static_cast<std::size_t>(n) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buf)
      return dropped;
  }
}

}  // namespace

IndexAnswer indexed_lookup(const std::string& dir, const struct stat& dir_st,
                           const std::string& name, std::string& spelling) {
  Indexes& ix = indexes();
  if (ix.by_folder.empty() || !ready()) return IndexAnswer::unknown;
  auto it = ix.by_folder.find(dir);
  if (it == ix.by_folder.end()) return IndexAnswer::unknown;
  if (catch_up()) {
    it = ix.by_folder.find(dir);
    if (it == ix.by_folder.end()) return IndexAnswer::unknown;
  }
  const FolderIndex& f = it->second;
  if (f.device != dir_st.st_dev || f.inode != dir_st.st_ino) {
    // The path leads to another folder now; the old one's index serves no path.
    ix.drop(f.watch, true);
    return IndexAnswer::unknown;
  }
  auto match = f.names.find(folded(name));
  if (match == f.names.end()) return IndexAnswer::missing;
  const std::vector<std::string>& spellings = match->second;
  // The exact name when present, else the smallest spelling (as a read of the folder gives).
  if (std::find(spellings.begin(), spellings.end(), name) != spellings.end())
    spelling = name;
  else
    spelling = *std::min_element(spellings.begin(), spellings.end());
  return IndexAnswer::found;
}

bool build_folder_index(const std::string& dir, const struct stat& dir_st) {
  Indexes& ix = indexes();
  if (!ready()) return false;
  if (ix.by_folder.count(dir)) return true;
  if (ix.by_folder.size() >= kIndexLimit) return false;
  // Watched before it is read, so that no change between the two is missed.
  int watch = ::inotify_add_watch(ix.fd, dir.c_str(), kWatchMask);
  if (watch < 0) return false;
  if (ix.folder_of_watch.count(watch)) return false;  // the same folder under another path
  FolderIndex f;
  f.device = dir_st.st_dev;
  f.inode = dir_st.st_ino;
  f.watch = watch;
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    ::inotify_rm_watch(ix.fd, watch);
    return false;
  }
  struct stat opened;
  if (::fstat(::dirfd(d), &opened) != 0 || opened.st_dev != f.device || opened.st_ino != f.inode) {
    ::closedir(d);
    ::inotify_rm_watch(ix.fd, watch);
    return false;
  }
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") f.add(n);
  }
  ::closedir(d);
  ix.folder_of_watch[watch] = dir;
  ix.by_folder[dir] = std::move(f);
  // Events of the watch so far come from before or during the read; applying them again is
  // harmless, and a removal the read already missed is a no-op.
  catch_up();
  return ix.by_folder.count(dir) > 0;
}

}  // namespace pmsfx::cp
