// Open files and devices: DosOpen and its companions, the restart device, and C streams over
// OS/2 paths.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/messages.h"
#include "platform/cp/cp_state.h"
#include "platform/cp/host_fs.h"

using namespace pmsfx::cp;

namespace {

// Standard input, output and error are open in every OS/2 process as handles 0, 1 and 2.
bool standard_handle(HFILE h) { return h <= 2; }

// Looks up an open handle; false for one this process did not open through DosOpen.
bool lookup(HFILE h, OpenFile& f) {
  // Copies the entry out under the lock, so the caller's read, write or seek runs without holding
  // it and a later change of the table cannot pull the path away.
  std::lock_guard lock(files_mutex());
  auto it = state().files.find(h);
  if (it == state().files.end()) return false;
  f = it->second;
  return true;
}

// Opens /dev/null so that the device gets a descriptor number of its own: it cannot clash with an
// open file's, and DosClose closes it like the others. DosOpen calls this with state_mutex held,
// so files_mutex comes second here as it does there.
APIRET open_restart_device(PHFILE pHf, PULONG pulAction) {
  if (!state().restart_device) return ERROR_FILE_NOT_FOUND;
  int fd = host_open("/dev/null", O_RDWR);
  if (fd < 0) return from_errno(errno);
  std::lock_guard files(files_mutex());
  state().files[static_cast<HFILE>(fd)] = OpenFile{"/dev/null", true};
  *pHf = static_cast<HFILE>(fd);
  *pulAction = FILE_EXISTED;
  return NO_ERROR;
}

}  // namespace

APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE pHf, PULONG pulAction, ULONG cbFile,
                        ULONG ulAttribute, ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2) {
  (void)peaop2;
  if (!pszFileName || !pHf || !pulAction) return ERROR_INVALID_PARAMETER;
  // The low digit says what to do with an existing file, the next one what to do with a missing
  // one. For 0x12, if_exists is 2 (replace) and if_new is 0x10 (create); larger values are refused
  // below.
  ULONG if_exists = fsOpenFlags & 0x0F, if_new = fsOpenFlags & 0xF0;
  if (if_exists > OPEN_ACTION_REPLACE_IF_EXISTS || if_new > OPEN_ACTION_CREATE_IF_NEW ||
      (fsOpenMode & OPEN_FLAGS_DASD))
    return ERROR_INVALID_PARAMETER;
  int access;
  // The low three bits carry the access. Apart from the DASD flag refused above, the other mode
  // bits, sharing among them, have no effect here.
  switch (fsOpenMode & 0x7) {
    case OPEN_ACCESS_READONLY:
      access = O_RDONLY;
      break;
    case OPEN_ACCESS_WRITEONLY:
      access = O_WRONLY;
      break;
    case OPEN_ACCESS_READWRITE:
      access = O_RDWR;
      break;
    default:
      return ERROR_INVALID_ACCESS;
  }

  // Held from resolve through the open, so no other DosOpen or cp_fopen in this process can create
  // the name between the check and its use.
  std::lock_guard lock(state_mutex());
  if (is_restart_device(pszFileName)) return open_restart_device(pHf, pulAction);
  Resolved r;
  if (APIRET rc = resolve(pszFileName, r)) return rc;
  if (r.is_root() || r.is_dir()) return ERROR_ACCESS_DENIED;

  int fd;
  ULONG action;
  bool created = false;
  // Stays true for a newly made file without the read-only bit; cp_stamp_new_file turns other
  // files away.
  bool fresh = false;
  if (r.exists) {
    if (if_exists == OPEN_ACTION_FAIL_IF_EXISTS) return ERROR_OPEN_FAILED;
    bool replace = if_exists == OPEN_ACTION_REPLACE_IF_EXISTS;
    // Replacing counts as writing even when read access is asked for, since O_TRUNC would empty
    // the file.
    if (read_only(r.st) && (replace || access != O_RDONLY)) return ERROR_ACCESS_DENIED;
    fd = host_open(r.host, access | (replace ? O_TRUNC : 0));
    action = replace ? FILE_TRUNCATED : FILE_EXISTED;
    created = replace;
  } else {
    if (if_new != OPEN_ACTION_CREATE_IF_NEW) return ERROR_OPEN_FAILED;
    // O_EXCL makes the open fail if another process made the name after resolve looked, so
    // FILE_CREATED is reported only for a file made here.
    fd = host_open(r.host, access | O_CREAT | O_EXCL | O_NOFOLLOW);
    action = FILE_CREATED;
    created = fresh = true;
  }
  if (fd < 0) return from_errno(errno);

  if (created) {
    // A new or replaced file takes the size and attributes asked for.
    if (cbFile && ::ftruncate(fd, static_cast<off_t>(cbFile)) != 0) {
      // Taken before close, which may overwrite errno.
      APIRET rc = from_errno(errno);
      ::close(fd);
      return rc;
    }
    // New files carry the archived bit, as on OS/2, besides what the caller asked for. A new
    // file without stored bits has just that, so they are stored only when they differ.
    const ULONG bits = ulAttribute | FILE_ARCHIVED;
    // A replaced file may still have bits stored from before, so its bits are written even when
    // they equal the default.
    if (!fresh || bits != kDefaultFileAttributes) store_attributes(r.host, bits);
    if (ulAttribute & FILE_READONLY) {
      struct stat st;
      // 07555 clears the three write bits: 0644 becomes 0444. It happens after the open, so fd
      // keeps the access it was opened with and the caller can still fill the file.
      if (::fstat(fd, &st) == 0) host_chmod(r.host, st.st_mode & 07555);
      fresh = false;  // its stamps need the write bit lifted meanwhile
    }
  }
  std::lock_guard files(files_mutex());
  // The handle is the host descriptor's own number, which is why the other calls can cast it
  // straight back to int.
  state().files[static_cast<HFILE>(fd)] =
      OpenFile{std::move(r.host), false, fresh, ulAttribute | FILE_ARCHIVED};
  *pHf = static_cast<HFILE>(fd);
  *pulAction = action;
  return NO_ERROR;
}

APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
  if (!pcbActual || (!pBuffer && cbRead)) return ERROR_INVALID_PARAMETER;
  *pcbActual = 0;
  OpenFile f;
  // Handles 0 to 2 work without a table entry; the placeholder takes the place of the path that
  // host_read expects.
  if (!lookup(hFile, f)) {
    if (!standard_handle(hFile)) return ERROR_INVALID_HANDLE;
    f.host_path = "<standard handle>";
  }
  // Zero bytes without an error, which a caller sees as the end of the file.
  if (f.device) return NO_ERROR;
  ssize_t got = host_read(static_cast<int>(hFile), f.host_path, pBuffer, cbRead);
  if (got < 0) return errno == EIO ? ERROR_READ_FAULT : from_errno(errno);
  *pcbActual = static_cast<ULONG>(got);
  return NO_ERROR;
}

APIRET APIENTRY DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual) {
  if (!pcbActual || (!pBuffer && cbWrite)) return ERROR_INVALID_PARAMETER;
  *pcbActual = 0;
  OpenFile f;
  if (!lookup(hFile, f)) {
    if (!standard_handle(hFile)) return ERROR_INVALID_HANDLE;
    f.host_path = "<standard handle>";
  }
  // The device swallows the data and reports all of it as written.
  if (f.device) {
    *pcbActual = cbWrite;
    return NO_ERROR;
  }
  ssize_t put = host_write(static_cast<int>(hFile), f.host_path, pBuffer, cbWrite);
  if (put < 0) return from_errno(errno);
  *pcbActual = static_cast<ULONG>(put);
  // A short write counts as a full disk, with the true count still reported: 1000 of 4096 bytes
  // give *pcbActual = 1000 and ERROR_DISK_FULL.
  return static_cast<ULONG>(put) < cbWrite ? ERROR_DISK_FULL : NO_ERROR;
}

APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) {
  OpenFile f;
  // Unlike reading and writing, seeking needs a table entry, so a standard handle without one is
  // refused.
  if (!lookup(hFile, f)) return ERROR_INVALID_HANDLE;
  int whence = method == FILE_BEGIN     ? SEEK_SET
               : method == FILE_CURRENT ? SEEK_CUR
               : method == FILE_END     ? SEEK_END
                                        : -1;
  if (whence < 0) return ERROR_INVALID_FUNCTION;
  off_t at = ::lseek(static_cast<int>(hFile), ib, whence);
  // whence is valid by now, so EINVAL is taken to mean a position before the start, such as -1
  // from FILE_BEGIN.
  if (at < 0) return errno == EINVAL ? ERROR_NEGATIVE_SEEK : from_errno(errno);
  if (ibActual) *ibActual = static_cast<ULONG>(at);
  return NO_ERROR;
}

APIRET APIENTRY DosClose(HFILE hFile) {
  {
    std::lock_guard lock(files_mutex());
    auto it = state().files.find(hFile);
    if (it == state().files.end()) return ERROR_INVALID_HANDLE;
    state().files.erase(it);
  }
  // Out of the table first: the number is free for another open only once it is closed.
  return ::close(static_cast<int>(hFile)) == 0 ? NO_ERROR : from_errno(errno);
}

APIRET APIENTRY DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams,
                            ULONG cbParmLenMax, PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax,
                            PULONG pcbDataLen) {
  (void)pParams, (void)cbParmLenMax, (void)pcbParmLen, (void)pData, (void)cbDataLenMax,
      (void)pcbDataLen;
  OpenFile f;
  if (!lookup(hDevice, f)) return ERROR_INVALID_HANDLE;
  // An ordinary file has no device functions, whatever the category.
  if (!f.device) return ERROR_INVALID_FUNCTION;
  if (category != IOCTL_DOS) return ERROR_INVALID_CATEGORY;
  if (function != DOS_RESTART) return ERROR_INVALID_FUNCTION;
  // The machine would restart here; this host ends the program so the caller can see it.
  std::fprintf(stderr, "pmsfx: system restart requested through \\DEV\\DOS$\n");
  pmsfx::fatal_exit(pmsfx::kRestartExitCode);
}

namespace pmsfx {
namespace {

// Heap state behind one cp_fopen stream. The stream owns it and the descriptor; stream_close
// releases both.
struct StreamCookie {
  int fd;
  std::string host_path;
};

// Passes a negative result through, as stdio expects -1 for an error and 0 for the end of the
// file.
ssize_t stream_read(void* c, char* buf, size_t n) {
  auto* k = static_cast<StreamCookie*>(c);
  return cp::host_read(k->fd, k->host_path, buf, n);
}

ssize_t stream_write(void* c, const char* buf, size_t n) {
  auto* k = static_cast<StreamCookie*>(c);
  ssize_t put = cp::host_write(k->fd, k->host_path, buf, n);
  return put < 0 ? 0 : put;  // stdio takes 0 as the error
}

// pos is the offset wanted on entry and the absolute position reached on return; it is left alone
// on failure.
int stream_seek(void* c, off64_t* pos, int whence) {
  auto* k = static_cast<StreamCookie*>(c);
  off64_t at = ::lseek64(k->fd, *pos, whence);
  if (at < 0) return -1;
  *pos = at;
  return 0;
}

// The cookie is freed even when close fails, since stdio does not call back after this.
int stream_close(void* c) {
  auto* k = static_cast<StreamCookie*>(c);
  int rc = ::close(k->fd);
  delete k;
  return rc;
}

}  // namespace

// Reports failure as fopen does, by a null pointer and errno. The descriptor is not entered in the
// handle table, so it belongs to the stream alone.
std::FILE* cp_fopen(const char* os2_path, const char* mode) {
  if (!os2_path || !mode || !std::strchr("rwa", mode[0])) {
    errno = EINVAL;
    return nullptr;
  }
  bool update = std::strchr(mode, '+') != nullptr;
  int flags = 0;
  switch (mode[0]) {
    case 'r':
      flags = update ? O_RDWR : O_RDONLY;
      break;
    case 'w':
      flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      break;
  }
  if (std::strchr(mode, 'x')) flags |= O_EXCL;
  bool writes = (flags & O_ACCMODE) != O_RDONLY;

  int fd;
  std::string host;
  {
    std::lock_guard lock(state_mutex());
    Resolved r;
    APIRET rc = resolve(os2_path, r);
    if (rc != NO_ERROR) {
      // Codes other than these two become ENOENT.
      errno = rc == ERROR_ACCESS_DENIED ? EACCES : rc == ERROR_INVALID_NAME ? EINVAL : ENOENT;
      return nullptr;
    }
    if (r.is_root() || r.is_dir()) {
      errno = EISDIR;
      return nullptr;
    }
    // Checked here because the host's permission bits alone would not stop a privileged user.
    if (r.exists && writes && read_only(r.st)) {
      errno = EACCES;
      return nullptr;
    }
    if (!r.exists && mode[0] == 'r') {
      errno = ENOENT;
      return nullptr;
    }
    host = r.host;
    // For a name that resolve found missing, O_NOFOLLOW refuses a symbolic link in its place
    // instead of creating a file through it.
    fd = cp::host_open(host, flags | (r.exists ? 0 : O_NOFOLLOW));
    if (fd < 0) return nullptr;
  }
  auto* cookie = new StreamCookie{fd, host};
  cookie_io_functions_t io{stream_read, stream_write, stream_seek, stream_close};
  std::FILE* f = ::fopencookie(cookie, mode, io);
  if (!f) {
    // Without a stream nothing will call stream_close, so both are released here; errno is kept
    // because the cleanup may change it.
    int e = errno;
    ::close(fd);
    delete cookie;
    errno = e;
  }
  return f;
}

}  // namespace pmsfx
