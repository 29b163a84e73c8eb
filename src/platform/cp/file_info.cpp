// File information: the three DOS stamps and the attribute word of a path or an open file.
//
// The write and access stamps are the host's mtime and atime. The creation stamp is kept in
// an extended attribute where the host supports one, else it mirrors the write stamp.
// Read-only is the absence of every write bit; hidden, system and archived (and read-only
// for directories) live in an extended attribute. A file without that attribute counts as
// archived, as a freshly written file on OS/2 does.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/cp/cp_state.h"
#include "platform/cp/host_fs.h"

namespace pmsfx::cp {
namespace {

constexpr const char* kAttrXattr = "user.pmsfx.attr";
constexpr const char* kCreatedXattr = "user.pmsfx.created";
constexpr ULONG kKeptBits = FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED;

USHORT word(FDATE d) {
  USHORT w;
  std::memcpy(&w, &d, 2);
  return w;
}
USHORT word(FTIME t) {
  USHORT w;
  std::memcpy(&w, &t, 2);
  return w;
}
template <typename T>
T from_word(USHORT w) {
  T v;
  std::memcpy(&v, &w, 2);
  return v;
}

// Host time to local DOS date and time, clamped to the range DOS can hold (1980-2107).
void to_dos(time_t t, FDATE& d, FTIME& tm) {
  struct tm lt {};
  localtime_r(&t, &lt);
  int year = lt.tm_year + 1900;
  if (year < 1980) {
    d = from_word<FDATE>(0x0021);  // 1980-01-01
    tm = from_word<FTIME>(0);
    return;
  }
  if (year > 2107) {
    d.day = 31, d.month = 12, d.year = 127;
    tm.hours = 23, tm.minutes = 59, tm.twosecs = 29;
    return;
  }
  d.day = static_cast<USHORT>(lt.tm_mday);
  d.month = static_cast<USHORT>(lt.tm_mon + 1);
  d.year = static_cast<USHORT>(year - 1980);
  tm.hours = static_cast<USHORT>(lt.tm_hour);
  tm.minutes = static_cast<USHORT>(lt.tm_min);
  tm.twosecs = static_cast<USHORT>(lt.tm_sec / 2);
}

// mktime reads the time zone's rules again on every call (a stat of /etc/localtime each
// time); an installation stamps every file. The start of each local hour is asked once, and
// the minutes and seconds are added to it: time zones change their offset on the hour.
time_t local_hour_start(USHORT date, USHORT hours) {
  // A few hours are remembered, each in the slot its key picks; the files of one archive
  // come from a handful of hours.
  struct Slot {
    std::uint32_t key = 0;  // date << 8 | hours, + 1 (0: empty)
    time_t start = 0;
  };
  static std::mutex m;
  static Slot slots[64];
  const std::uint32_t key = (std::uint32_t{date} << 8 | hours) + 1;
  Slot& slot = slots[(key * 2654435761u) >> 26];
  std::lock_guard lock(m);
  if (slot.key == key) return slot.start;
  FDATE d = from_word<FDATE>(date);
  struct tm lt {};
  lt.tm_year = d.year + 80;
  lt.tm_mon = d.month - 1;
  lt.tm_mday = d.day;
  lt.tm_hour = hours;
  lt.tm_isdst = -1;
  slot = Slot{key, mktime(&lt)};
  return slot.start;
}

time_t from_dos(FDATE d, FTIME t) {
  time_t start = local_hour_start(word(d), t.hours);
  if (start == static_cast<time_t>(-1)) return start;
  return start + t.minutes * 60 + t.twosecs * 2;
}

bool unsupported(int e) { return e == ENOTSUP || e == EOPNOTSUPP; }

bool stored_bits(const std::string& host, ULONG& bits) {
  std::string v;
  if (!host_get_xattr(host, kAttrXattr, v)) return false;
  bits = std::strtoul(v.c_str(), nullptr, 16) & kKeptBits;
  return true;
}

std::uint32_t clamp32(long long v) {
  return v < 0 ? 0 : v > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
}

}  // namespace

int store_attributes(const std::string& host, ULONG attributes) {
  char v[16];
  std::snprintf(v, sizeof v, "%02lx", attributes & kKeptBits);
  if (host_set_xattr(host, kAttrXattr, v) == 0 || unsupported(errno)) return 0;
  return -1;
}

FILESTATUS3 file_status(const std::string& host, const struct stat& st) {
  FILESTATUS3 fs{};
  to_dos(st.st_mtim.tv_sec, fs.fdateLastWrite, fs.ftimeLastWrite);
  to_dos(st.st_atim.tv_sec, fs.fdateLastAccess, fs.ftimeLastAccess);
  std::string created;
  unsigned long packed = 0;
  if (host_get_xattr(host, kCreatedXattr, created) &&
      std::sscanf(created.c_str(), "%8lx", &packed) == 1) {
    fs.fdateCreation = from_word<FDATE>(static_cast<USHORT>(packed >> 16));
    fs.ftimeCreation = from_word<FTIME>(static_cast<USHORT>(packed & 0xFFFF));
  } else {
    fs.fdateCreation = fs.fdateLastWrite;
    fs.ftimeCreation = fs.ftimeLastWrite;
  }
  ULONG bits = 0;
  bool stored = stored_bits(host, bits);
  if (S_ISDIR(st.st_mode)) {
    fs.attrFile = FILE_DIRECTORY | (stored ? bits : 0);
  } else {
    fs.cbFile = clamp32(st.st_size);
    fs.cbFileAlloc = clamp32(static_cast<long long>(st.st_blocks) * 512);
    fs.attrFile = (stored ? bits & ~ULONG{FILE_READONLY} : ULONG{FILE_ARCHIVED}) |
                  (read_only(st) ? FILE_READONLY : 0);
  }
  return fs;
}

APIRET apply_file_status(const std::string& host, const struct stat& st, const FILESTATUS3& fs) {
  bool dir = S_ISDIR(st.st_mode);
  ULONG want = fs.attrFile & kKeptBits;
  bool want_ro = !dir && (want & FILE_READONLY);
  mode_t mode = st.st_mode & 07777;

  // A read-only file takes no extended attributes from its owner; lift the bit meanwhile.
  if (read_only(st) && host_chmod(host, mode | S_IWUSR) == 0) mode |= S_IWUSR;

  APIRET rc = NO_ERROR;
  if (word(fs.fdateCreation) || word(fs.ftimeCreation)) {
    char v[16];
    std::snprintf(v, sizeof v, "%04x%04x", word(fs.fdateCreation), word(fs.ftimeCreation));
    if (host_set_xattr(host, kCreatedXattr, v) != 0 && !unsupported(errno)) rc = from_errno(errno);
  }
  if (rc == NO_ERROR && store_attributes(host, want) != 0) rc = from_errno(errno);

  struct timespec times[2];
  times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
  if (word(fs.fdateLastAccess) || word(fs.ftimeLastAccess)) {
    times[0].tv_sec = from_dos(fs.fdateLastAccess, fs.ftimeLastAccess);
    times[0].tv_nsec = 0;
  }
  if (word(fs.fdateLastWrite) || word(fs.ftimeLastWrite)) {
    times[1].tv_sec = from_dos(fs.fdateLastWrite, fs.ftimeLastWrite);
    times[1].tv_nsec = 0;
  }
  if (rc == NO_ERROR && (times[0].tv_nsec != UTIME_OMIT || times[1].tv_nsec != UTIME_OMIT) &&
      host_set_times(host, times) != 0)
    rc = from_errno(errno);

  // The write bits last: read-only exactly when asked (or kept when a step failed).
  bool final_ro = rc == NO_ERROR ? want_ro : read_only(st);
  mode_t final_mode = final_ro ? (mode & ~mode_t{0222}) : mode;
  if (final_mode != mode && host_chmod(host, final_mode) != 0 && rc == NO_ERROR)
    rc = from_errno(errno);
  return rc;
}

}  // namespace pmsfx::cp

using namespace pmsfx::cp;

APIRET APIENTRY DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf,
                                 ULONG cbInfoBuf) {
  if (!pInfoBuf) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(state_mutex());
  Resolved r;
  if (ulInfoLevel == FIL_QUERYFULLNAME) {
    if (APIRET rc = resolve(pszPathName, r)) return rc;
    std::string full = r.os2();
    if (full.size() + 1 > cbInfoBuf) return ERROR_BUFFER_OVERFLOW;
    std::memcpy(pInfoBuf, full.c_str(), full.size() + 1);
    return NO_ERROR;
  }
  if (ulInfoLevel == FIL_QUERYEASFROMLIST) {
    if (cbInfoBuf < sizeof(EAOP2)) return ERROR_BUFFER_OVERFLOW;
    if (APIRET rc = resolve(pszPathName, r)) return rc;
    if (!r.exists) return ERROR_FILE_NOT_FOUND;
    return query_eas(r, *static_cast<EAOP2*>(pInfoBuf));
  }
  if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  if (cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
  if (APIRET rc = resolve(pszPathName, r)) return rc;
  if (!r.exists) return ERROR_FILE_NOT_FOUND;
  FILESTATUS3 fs = file_status(r.host, r.st);
  std::memcpy(pInfoBuf, &fs, sizeof fs);
  return NO_ERROR;
}

APIRET APIENTRY DosSetPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf,
                               ULONG flOptions) {
  (void)flOptions;  // writes are never held back on this host
  if (!pInfoBuf) return ERROR_INVALID_PARAMETER;
  if (ulInfoLevel == FIL_QUERYEASIZE) {
    if (cbInfoBuf < sizeof(EAOP2)) return ERROR_BUFFER_OVERFLOW;
    std::lock_guard lock(state_mutex());
    Resolved r;
    if (APIRET rc = resolve(pszPathName, r)) return rc;
    if (!r.exists) return ERROR_FILE_NOT_FOUND;
    return write_eas(r, *static_cast<EAOP2*>(pInfoBuf));
  }
  if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  if (cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
  FILESTATUS3 fs;
  std::memcpy(&fs, pInfoBuf, sizeof fs);
  std::lock_guard lock(state_mutex());
  Resolved r;
  if (APIRET rc = resolve(pszPathName, r)) return rc;
  if (!r.exists) return ERROR_FILE_NOT_FOUND;
  if (r.is_root()) return ERROR_ACCESS_DENIED;
  return apply_file_status(r.host, r.st, fs);
}

APIRET APIENTRY DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf) {
  if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  if (!pInfoBuf) return ERROR_INVALID_PARAMETER;
  if (cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
  std::string host;
  {
    std::lock_guard lock(files_mutex());
    auto it = state().files.find(hf);
    if (it == state().files.end()) return ERROR_INVALID_HANDLE;
    if (it->second.device) {
      FILESTATUS3 fs{};
      std::memcpy(pInfoBuf, &fs, sizeof fs);
      return NO_ERROR;
    }
    host = it->second.host_path;
  }
  struct stat st;
  if (::fstat(static_cast<int>(hf), &st) != 0) return from_errno(errno);
  FILESTATUS3 fs = file_status(host, st);
  std::memcpy(pInfoBuf, &fs, sizeof fs);
  return NO_ERROR;
}

namespace pmsfx {

APIRET cp_stamp_new_file(HFILE file, USHORT dos_date, USHORT dos_time) {
  OpenFile f;
  {
    std::lock_guard lock(files_mutex());
    auto it = state().files.find(file);
    if (it == state().files.end()) return ERROR_INVALID_HANDLE;
    f = it->second;
  }
  if (f.device) return NO_ERROR;
  if (!f.fresh) return ERROR_NOT_SUPPORTED;
  const int fd = static_cast<int>(file);
  // Nothing is stored beside a new file but its attribute bits, which stay: the creation
  // stamp is its one extended attribute to write, then the two host stamps.
  if (dos_date || dos_time) {
    char v[16];
    std::snprintf(v, sizeof v, "%04x%04x", dos_date, dos_time);
    if (host_fset_xattr(fd, f.host_path, kCreatedXattr, v) != 0 && !unsupported(errno))
      return from_errno(errno);
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec =
        from_dos(from_word<FDATE>(dos_date), from_word<FTIME>(dos_time));
    times[0].tv_nsec = times[1].tv_nsec = 0;
    if (host_fset_times(fd, f.host_path, times) != 0) return from_errno(errno);
  }
  return NO_ERROR;
}

}  // namespace pmsfx
