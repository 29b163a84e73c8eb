// Current drive and directories, and the calls that create, remove and rename entries.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/cp/cp_state.h"
#include "platform/cp/host_fs.h"

using namespace pmsfx::cp;

namespace {

// The host path of the entry itself (a link rather than its target).
std::string entry_path(const Resolved& r) { return r.parent_host + "/" + r.names.back(); }

// Compares just the first n components, so an n of 0 is true for any pair. The size check keeps
// both lists' indexing in range.
bool same_names(const std::vector<std::string>& a, const std::vector<std::string>& b, size_t n) {
  if (a.size() < n || b.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (!same_name(a[i], b[i])) return false;
  return true;
}

// True when r is some drive's current directory or holds one.
bool holds_current_dir(const Resolved& r) {
  // A prefix test on r's own drive: with C:\A\B current, C:\A holds it (2 components against 1,
  // the first one equal), while C:\A\B\D does not.
  const Drive& d = state().drives[r.drive - 'A'];
  return d.cwd.size() >= r.names.size() && same_names(d.cwd, r.names, r.names.size());
}

}  // namespace

APIRET APIENTRY DosSetDefaultDisk(ULONG disknum) {
  std::lock_guard lock(state_mutex());
  // Drive numbers count from 1, so 3 selects C. Refusing an unmapped letter means this call cannot
  // leave the current drive without a folder.
  if (disknum < 1 || disknum > 26 || !state().drives[disknum - 1].mapped)
    return ERROR_INVALID_DRIVE;
  state().current = static_cast<char>('A' + disknum - 1);
  return NO_ERROR;
}

APIRET APIENTRY DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical) {
  if (!pdisknum || !plogical) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(state_mutex());
  *pdisknum = static_cast<ULONG>(state().current - 'A' + 1);
  // Bit 0 stands for A: with C and D mapped the map is binary 1100, which is 12.
  ULONG map = 0;
  for (int i = 0; i < 26; ++i)
    if (state().drives[i].mapped) map |= 1ul << i;
  *plogical = map;
  return NO_ERROR;
}

APIRET APIENTRY DosSetCurrentDir(PCSZ pszDir) {
  std::lock_guard lock(state_mutex());
  Resolved r;
  if (APIRET rc = resolve(pszDir, r)) return rc;
  if (!r.is_dir()) return ERROR_PATH_NOT_FOUND;
  // Changes the directory of the drive the path names; the current drive stays as it is.
  state().drives[r.drive - 'A'].cwd = r.names;
  return NO_ERROR;
}

APIRET APIENTRY DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf) {
  if (!pcbBuf) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(state_mutex());
  char letter = disknum == 0 ? state().current : static_cast<char>('A' + disknum - 1);
  if (disknum > 26 || !state().drives[letter - 'A'].mapped) return ERROR_INVALID_DRIVE;
  std::string text;
  for (const std::string& n : state().drives[letter - 'A'].cwd) {
    if (!text.empty()) text += '\\';
    text += n;
  }
  // The text has neither drive nor leading backslash: OS2 and INSTALL give "OS2\INSTALL", 11
  // characters, so need is 12. At a root the text is empty and need is 1. A null buffer serves as
  // a size query: the size comes back with the overflow error.
  ULONG need = static_cast<ULONG>(text.size() + 1);
  if (!pBuf || *pcbBuf < need) {
    *pcbBuf = need;
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memcpy(pBuf, text.c_str(), need);
  *pcbBuf = need;
  return NO_ERROR;
}

APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PEAOP2 peaop2) {
  (void)peaop2;  // extended attributes are set afterwards, through DosSetPathInfo
  std::lock_guard lock(state_mutex());
  Resolved r;
  if (APIRET rc = resolve(pszDirName, r)) return rc;
  // A file and a folder of that name give the same error, so a caller content with an existing
  // folder must query the path afterwards, as cp_populate_boot_drive does.
  if (r.exists) return ERROR_ACCESS_DENIED;
  if (host_mkdir(r.host) != 0) return from_errno(errno);
  return NO_ERROR;
}

APIRET APIENTRY DosDelete(PCSZ pszFile) {
  std::lock_guard lock(state_mutex());
  Resolved r;
  if (APIRET rc = resolve(pszFile, r)) return rc;
  if (!r.exists) return ERROR_FILE_NOT_FOUND;
  // A host unlink goes by the parent folder's rights, so the read-only rule has to be enforced
  // here. The root test also protects entry_path, which takes the last of r.names and needs at
  // least one.
  if (r.is_root() || r.is_dir() || read_only(r.st)) return ERROR_ACCESS_DENIED;
  if (host_unlink(entry_path(r)) != 0) return from_errno(errno);
  return NO_ERROR;
}

APIRET APIENTRY DosDeleteDir(PCSZ pszDir) {
  std::lock_guard lock(state_mutex());
  Resolved r;
  if (APIRET rc = resolve(pszDir, r)) return rc;
  if (!r.exists) return ERROR_PATH_NOT_FOUND;
  if (r.is_root() || !r.is_dir()) return ERROR_ACCESS_DENIED;
  const Drive& d = state().drives[r.drive - 'A'];
  // Only the current directory itself matches. A folder above it passes this test and is left to
  // the host's rmdir, which refuses a folder that is not empty.
  if (d.cwd.size() == r.names.size() && same_names(d.cwd, r.names, r.names.size()))
    return ERROR_CURRENT_DIRECTORY;
  if (host_rmdir(entry_path(r)) != 0) return from_errno(errno);
  return NO_ERROR;
}

APIRET APIENTRY DosMove(PCSZ pszOld, PCSZ pszNew) {
  std::lock_guard lock(state_mutex());
  Resolved from, to;
  if (APIRET rc = resolve(pszOld, from)) return rc;
  if (APIRET rc = resolve(pszNew, to)) return rc;
  if (from.drive != to.drive) return ERROR_NOT_SAME_DEVICE;
  if (!from.exists) return ERROR_FILE_NOT_FOUND;
  if (from.is_root() || to.is_root() || holds_current_dir(from)) return ERROR_ACCESS_DENIED;
  std::string target = to.parent_host + "/" + to.names.back();
  if (to.exists) {
    // Only a change of letter case of the same entry may land on an existing name.
    bool same_entry =
        to.parent_host == from.parent_host && same_name(to.names.back(), from.names.back());
    if (!same_entry) return ERROR_ACCESS_DENIED;
    std::string wanted = pszNew;
    size_t cut = wanted.find_last_of("\\/:");
    // The resolved name has the spelling found on disk, which would rename the entry to itself.
    // The new spelling therefore comes from the caller's text: "C:\A\README.TXT" leaves
    // "README.TXT".
    target = to.parent_host + "/" + (cut == std::string::npos ? wanted : wanted.substr(cut + 1));
  }
  // A rename reports EINVAL when a folder would move to a place below itself.
  if (host_rename(entry_path(from), target) != 0)
    return errno == EINVAL ? ERROR_ACCESS_DENIED : from_errno(errno);
  return NO_ERROR;
}

APIRET APIENTRY DosReplaceModule(PCSZ pszOldModule, PCSZ pszNewModule, PCSZ pszBackupModule) {
  if (!pszOldModule) return ERROR_INVALID_PARAMETER;
  if (pszNewModule || pszBackupModule) return ERROR_NOT_SUPPORTED;
  std::lock_guard lock(state_mutex());
  Resolved r;
  if (APIRET rc = resolve(pszOldModule, r)) return rc;
  // Nothing is replaced in the one supported form, a module name alone; the result just tells
  // whether that file exists.
  return r.exists && !r.is_dir() ? NO_ERROR : ERROR_FILE_NOT_FOUND;
}

namespace pmsfx {

APIRET cp_replace_file(const char* from_os2, const char* to_os2) {
  std::lock_guard lock(state_mutex());
  Resolved from, to;
  if (APIRET rc = resolve(from_os2, from)) return rc;
  if (APIRET rc = resolve(to_os2, to)) return rc;
  if (from.drive != to.drive) return ERROR_NOT_SAME_DEVICE;
  if (!from.exists) return ERROR_FILE_NOT_FOUND;
  if (from.is_root() || to.is_root() || from.is_dir() || to.is_dir()) return ERROR_ACCESS_DENIED;
  // Unlike DosMove, this call may land on an existing file. The rename itself would not look at
  // the target's write bits, so a read-only target is turned away first.
  if (to.exists && read_only(to.st)) return ERROR_ACCESS_DENIED;
  if (host_rename(entry_path(from), entry_path(to)) != 0) return from_errno(errno);
  return NO_ERROR;
}

}  // namespace pmsfx
