// Directory enumeration: DosFindFirst, DosFindNext, DosFindClose.
//
// The listing is taken at DosFindFirst and handed out in the caller's portions. Names come
// sorted without regard to case (as HPFS returns them), after "." and ".." of a non-root
// directory.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/cp/cp_state.h"

using namespace pmsfx::cp;

namespace {

// Read-only and archived are left out: they do not hide an entry from a search that omits them.
constexpr ULONG kExcludingBits = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;

// OS/2's rule: hidden, system and directory entries need their bit in the search attribute;
// the MUST_HAVE_ bits must all be present.
bool wanted(ULONG attr, ULONG search) {
  // The must-have bits sit one byte above the attributes they name. Search 0x1010 gives must =
  // 0x10, so a plain file (0x20) fails and a directory (0x10) passes. With search 0, a hidden file
  // (0x22) fails the second test on its 0x02.
  ULONG must = (search >> 8) & 0x37;
  if ((attr & must) != must) return false;
  return (attr & kExcludingBits & ~search) == 0;
}

// Folds ASCII letters to upper case and leaves other bytes alone, so "_" sorts after the letters.
std::string fold_key(const std::string& s) {
  std::string k = s;
  for (char& c : k)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return k;
}

// Takes the last name in r as the pattern, so r must hold at least one, and reads the drive table,
// for which DosFindFirst holds state_mutex.
APIRET list(const Resolved& r, ULONG search, std::vector<FindEntry>& out) {
  const std::string& pattern = r.names.back();
  const std::string& dir = r.parent_host;
  const std::string& root = state().drives[r.drive - 'A'].root;
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;

  // "." and ".." of a directory below the root.
  if (r.names.size() > 1) {
    std::string parent = dir.substr(0, dir.find_last_of('/'));
    // The parent shown must not lie above the drive's root.
    if (!inside(root, parent)) parent = root;
    struct stat pst;
    if (::stat(parent.c_str(), &pst) != 0) pst = st;
    const std::pair<const char*, std::pair<const std::string*, const struct stat*>> dots[] = {
        {".", {&dir, &st}}, {"..", {&parent, &pst}}};
    for (const auto& [name, where] : dots) {
      FILESTATUS3 info = file_status(*where.first, *where.second);
      if (matches(pattern, name) && wanted(info.attrFile, search)) out.push_back({name, info});
    }
  }

  DIR* d = ::opendir(dir.c_str());
  if (!d) return from_errno(errno);
  std::vector<FindEntry> names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    // The length must fit the single byte of cchName.
    if (name == "." || name == ".." || name.size() >= CCHMAXPATHCOMP) continue;
    if (!matches(pattern, name)) continue;
    std::string host = dir + "/" + name;
    struct stat est;
    // lstat, so that a link is seen as one; an entry that vanished since readdir is skipped.
    if (::lstat(host.c_str(), &est) != 0) continue;
    if (S_ISLNK(est.st_mode)) {
      // Links are listed only when they stay inside the drive.
      char real[PATH_MAX];
      if (!::realpath(host.c_str(), real) || !inside(root, real) || ::stat(real, &est) != 0)
        continue;
      // Size, stamps and attributes come from the target, while the entry keeps the link's name.
      host = real;
    }
    // Sockets, pipes and device nodes are left out.
    if (!S_ISDIR(est.st_mode) && !S_ISREG(est.st_mode)) continue;
    FILESTATUS3 info = file_status(host, est);
    if (wanted(info.attrFile, search)) names.push_back({name, info});
  }
  ::closedir(d);
  std::sort(names.begin(), names.end(), [](const FindEntry& a, const FindEntry& b) {
    std::string ka = fold_key(a.name), kb = fold_key(b.name);
    // The host can hold both "readme" and "README", which fold to the same key; comparing the raw
    // names keeps their order fixed.
    return ka != kb ? ka < kb : a.name < b.name;
  });
  out.insert(out.end(), names.begin(), names.end());
  return NO_ERROR;
}

size_t entry_size(const FindEntry& e) {
  size_t n = offsetof(FILEFINDBUF3, achName) + e.name.size() + 1;
  // Rounds up to a multiple of four so that the next record starts aligned: 41 becomes 44, and 44
  // stays.
  return (n + 3) & ~size_t{3};
}

// Copies up to *count entries that fit into buf; ERROR_NO_MORE_FILES when none are left,
// ERROR_BUFFER_OVERFLOW when not even one fits.
APIRET hand_out(FindState& f, PVOID buf, ULONG cb, PULONG count) {
  if (f.next >= f.entries.size()) return ERROR_NO_MORE_FILES;
  // A count of zero is treated as a request for one entry.
  ULONG wanted_count = *count ? *count : 1;
  char* base = static_cast<char*>(buf);
  size_t used = 0;
  ULONG given = 0;
  FILEFINDBUF3* previous = nullptr;
  while (given < wanted_count && f.next < f.entries.size()) {
    const FindEntry& e = f.entries[f.next];
    size_t size = entry_size(e);
    // The entry that does not fit stays at f.next and opens the next portion.
    if (used + size > cb) break;
    auto* out = reinterpret_cast<FILEFINDBUF3*>(base + used);
    std::memset(out, 0, size);
    out->fdateCreation = e.info.fdateCreation;
    out->ftimeCreation = e.info.ftimeCreation;
    out->fdateLastAccess = e.info.fdateLastAccess;
    out->ftimeLastAccess = e.info.ftimeLastAccess;
    out->fdateLastWrite = e.info.fdateLastWrite;
    out->ftimeLastWrite = e.info.ftimeLastWrite;
    out->cbFile = e.info.cbFile;
    out->cbFileAlloc = e.info.cbFileAlloc;
    out->attrFile = e.info.attrFile;
    out->cchName = static_cast<UCHAR>(e.name.size());
    std::memcpy(out->achName, e.name.c_str(), e.name.size() + 1);
    // The offset is filled in once a following record exists; the last one keeps the zero from
    // memset, which ends the chain.
    if (previous)
      previous->oNextEntryOffset = static_cast<std::uint32_t>(reinterpret_cast<char*>(out) -
                                                              reinterpret_cast<char*>(previous));
    previous = out;
    used += size;
    ++given;
    ++f.next;
  }
  // f.next has not moved, so DosFindNext can be tried again with a larger buffer.
  if (given == 0) return ERROR_BUFFER_OVERFLOW;
  *count = given;
  return NO_ERROR;
}

}  // namespace

APIRET APIENTRY DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf,
                             ULONG cbBuf, PULONG pcFileNames, ULONG ulInfoLevel) {
  if (!phdir || !pfindbuf || !pcFileNames) return ERROR_INVALID_PARAMETER;
  if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  std::lock_guard lock(state_mutex());
  State& s = state();
  HDIR h = *phdir;
  // HDIR_SYSTEM is accepted even before its first search; other numbers must belong to an open
  // one.
  if (h != HDIR_CREATE && h != HDIR_SYSTEM && !s.finds.count(h)) return ERROR_INVALID_HANDLE;
  // The old search is dropped before the new one can fail, so after an error a reused handle is no
  // longer open.
  if (h != HDIR_CREATE) s.finds.erase(h);

  Resolved r;
  if (APIRET rc = resolve(pszFileSpec, r, true)) return rc;
  FindState f;
  if (APIRET rc = list(r, flAttribute, f.entries)) return rc;
  APIRET rc = hand_out(f, pfindbuf, cbBuf, pcFileNames);
  if (rc != NO_ERROR) {
    *pcFileNames = 0;
    return rc;
  }
  // A number is used up only on success; a failed first call leaves nothing to close.
  if (h == HDIR_CREATE) h = s.next_hdir++;
  s.finds[h] = std::move(f);
  *phdir = h;
  return NO_ERROR;
}

APIRET APIENTRY DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames) {
  if (!pfindbuf || !pcFilenames) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(state_mutex());
  auto it = state().finds.find(hDir);
  if (it == state().finds.end()) return ERROR_INVALID_HANDLE;
  // Running out of entries does not end the search: it keeps its place in the table until
  // DosFindClose or a DosFindFirst that reuses the handle.
  APIRET rc = hand_out(it->second, pfindbuf, cbfindbuf, pcFilenames);
  if (rc != NO_ERROR) *pcFilenames = 0;
  return rc;
}

APIRET APIENTRY DosFindClose(HDIR hDir) {
  std::lock_guard lock(state_mutex());
  return state().finds.erase(hDir) ? NO_ERROR : ERROR_INVALID_HANDLE;
}
