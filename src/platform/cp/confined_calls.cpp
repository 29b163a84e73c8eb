// The functions a confined library's imports are pointed at: names become OS/2 names on the
// mapped drives, the environment is the emulated one, no process is started, sockets and host
// libraries are refused, and the host's identity is not told. And the imports that stay as
// they are, because they name nothing on the host and start nothing.
#include "platform/cp/confined_calls.h"

#include <dlfcn.h>
#include <grp.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

pmsfx::LibraryHooks hooks;

int errno_of(APIRET rc) {
  switch (rc) {
    case NO_ERROR:
      return 0;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_DRIVE:
      return ENODEV;
    case ERROR_PATH_NOT_FOUND:
      return ENOTDIR;
    default:
      return ENOENT;
  }
}

// The interpreter's error texts (a stream's description, STREAM(name, 'D')) are OS/2's
// messages for what the drives report.
char* confined_strerror(int e) {
  const char* text = nullptr;
  switch (e) {
    case ENOENT:
      text = "SYS0002: The system cannot find the file specified.";
      break;
    case ENOTDIR:
      text = "SYS0003: The system cannot find the path specified.";
      break;
    case EACCES:
    case EPERM:
      text = "SYS0005: Access is denied.";
      break;
    case ENODEV:
      text = "SYS0015: The system cannot find the drive specified.";
      break;
    case EISDIR:
      text = "SYS0005: Access is denied.";
      break;
    case ENAMETOOLONG:
      text = "SYS0206: The file name or extension is too long.";
      break;
    case ENOSPC:
      text = "SYS0112: There is not enough space on the disk.";
      break;
  }
  return const_cast<char*>(text ? text : ::strerror(e));
}

// The host path of an OS/2 name, or null with errno set.
bool host_of(const char* os2, std::string& host) {
  if (!os2) {
    errno = EFAULT;
    return false;
  }
  APIRET rc = pmsfx::cp_host_path(os2, host);
  if (rc != NO_ERROR) errno = errno_of(rc);
  return rc == NO_ERROR;
}

// --- names on the drives

// A stream on the host file itself (not cp_fopen's), since the interpreter also works on the
// stream's descriptor (fileno, lseek, fstat).
FILE* confined_fopen(const char* name, const char* mode) {
  std::string host;
  if (!host_of(name, host)) return nullptr;
  struct stat st;
  bool exists = ::stat(host.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return nullptr;
  }
  // A read-only file stays unwritten, as on OS/2 (whoever runs the installer).
  bool writes = mode[0] != 'r' || std::strchr(mode, '+');
  if (exists && writes && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    errno = EACCES;
    return nullptr;
  }
  return ::fopen(host.c_str(), mode);
}

int confined_stat(const char* name, struct stat* st) {
  std::string host;
  return host_of(name, host) ? ::stat(host.c_str(), st) : -1;
}
int confined_xstat(int, const char* name, struct stat* st) { return confined_stat(name, st); }
// Links never lead out of a drive, so the status of a name is that of what it names.
int confined_lxstat(int, const char* name, struct stat* st) { return confined_stat(name, st); }

int confined_access(const char* name, int mode) {
  std::string host;
  return host_of(name, host) ? ::access(host.c_str(), mode) : -1;
}

// The fully qualified OS/2 name ("C:\TEMP\X.TXT").
char* confined_realpath(const char* name, char* resolved) {
  std::string full;
  if (!name) {
    errno = EINVAL;
    return nullptr;
  }
  if (APIRET rc = pmsfx::cp_full_path(name, full)) {
    errno = errno_of(rc);
    return nullptr;
  }
  if (full.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  if (!resolved) return ::strdup(full.c_str());
  std::memcpy(resolved, full.c_str(), full.size() + 1);
  return resolved;
}

ssize_t confined_readlink(const char*, char*, size_t) {
  errno = EINVAL;  // nothing on the drives is a link
  return -1;
}

int confined_unlink(const char* name) {
  APIRET rc = DosDelete(name);
  errno = errno_of(rc);
  return rc == NO_ERROR ? 0 : -1;
}

// A directory with a drive makes that drive current, as a change of directory in a program
// on OS/2 that names a drive does.
int confined_chdir(const char* name) {
  if (!name) {
    errno = EFAULT;
    return -1;
  }
  std::string full;
  if (APIRET rc = pmsfx::cp_full_path(name, full)) {
    errno = errno_of(rc);
    return -1;
  }
  FILESTATUS3 fs;
  if (DosQueryPathInfo(full.c_str(), FIL_STANDARD, &fs, sizeof fs) != NO_ERROR ||
      !(fs.attrFile & FILE_DIRECTORY)) {
    errno = ENOENT;
    return -1;
  }
  DosSetDefaultDisk(static_cast<ULONG>(full[0] - 'A' + 1));
  DosSetCurrentDir(full.c_str());
  return 0;
}

// Lines written to files on the drives end with CR LF, as OS/2 writes them. The interpreter
// writes a line (LINEOUT) a character at a time with putc and anything else (CHAROUT) with
// fwrite; its only other streams are the standard ones, which keep LF.
int confined_putc(int c, FILE* stream) {
  if (c == '\n' && stream != stdout && stream != stderr && ::putc('\r', stream) == EOF) return EOF;
  return ::putc(c, stream);
}

// --- the emulated environment

char* confined_getenv(const char* name) {
  PCSZ value = nullptr;
  if (!name || DosScanEnv(name, &value) != NO_ERROR) return nullptr;
  return const_cast<char*>(value);
}

int confined_putenv(char* assignment) {
  const char* equals = assignment ? std::strchr(assignment, '=') : nullptr;
  if (!equals) {
    if (assignment) pmsfx::cp_env_set(assignment, "");
    return 0;
  }
  pmsfx::cp_env_set(std::string(assignment, static_cast<size_t>(equals - assignment)), equals + 1);
  return 0;
}

int confined_setenv(const char* name, const char* value, int overwrite) {
  std::string old;
  if (!name || !value) {
    errno = EINVAL;
    return -1;
  }
  if (overwrite || !pmsfx::cp_env_get(name, old)) pmsfx::cp_env_set(name, value);
  return 0;
}

int confined_unsetenv(const char* name) {
  if (name) pmsfx::cp_env_set(name, "");
  return 0;
}

// --- libraries: only what the loader offers

thread_local const char* library_error = nullptr;

void* confined_dlopen(const char* name, int) {
  void* handle = name && hooks.open_library ? hooks.open_library(name) : nullptr;
  library_error = handle ? nullptr : "no such library on this system";
  return handle;
}

void* confined_dlsym(void* handle, const char* name) {
  void* symbol = handle && name && hooks.find_symbol ? hooks.find_symbol(handle, name) : nullptr;
  library_error = symbol ? nullptr : "no such entry point";
  return symbol;
}

int confined_dlclose(void*) { return 0; }

char* confined_dlerror() {
  const char* text = library_error;
  library_error = nullptr;
  return const_cast<char*>(text);
}

// --- processes: none
//
// The interpreter's commands all reach its subcommand interface (see confine_pages), so it
// never needs a process of its own. A fork would copy the whole installer, and the copy would
// go on running the page and then the installer (Regina's FORK() function), so none is made;
// nothing is ever executed, and waiting finds no child.

pid_t confined_fork() {
  errno = EAGAIN;
  return -1;
}

int confined_system(const char* command) {
  if (!command) return 0;  // "no command processor"
  errno = EPERM;
  return -1;
}

int confined_exec(const char*, char* const*) {
  errno = EPERM;
  return -1;
}

pid_t confined_waitpid(pid_t, int*, int) {
  errno = ECHILD;
  return -1;
}

// --- the network: refused

int confined_socket(int, int, int) {
  errno = EACCES;
  return -1;
}
int confined_connect(int, const void*, unsigned) {
  errno = EACCES;
  return -1;
}
int confined_gethostbyname_r(const char*, struct hostent*, char*, size_t, struct hostent** result,
                             int* h_errnop) {
  *result = nullptr;
  if (h_errnop) *h_errnop = HOST_NOT_FOUND;
  return ENOENT;
}

// --- the host's identity: not told

int confined_getpwuid_r(uid_t, struct passwd*, char*, size_t, struct passwd** result) {
  *result = nullptr;
  return 0;
}
int confined_getgrgid_r(gid_t, struct group*, char*, size_t, struct group** result) {
  *result = nullptr;
  return 0;
}
int confined_uname(struct utsname* name) {
  std::memset(name, 0, sizeof *name);
  std::strcpy(name->sysname, "OS/2");
  std::strcpy(name->nodename, "LOCALHOST");
  std::strcpy(name->release, "4");
  std::strcpy(name->version, "4.52");
  std::strcpy(name->machine, "i386");
  return 0;
}

struct Replacement {
  const char* name;
  void* function;
};

template <typename F>
void* address_of(F* function) {
  return reinterpret_cast<void*>(function);
}

const Replacement replacements[] = {
    {"fopen", address_of(confined_fopen)},
    {"fopen64", address_of(confined_fopen)},
    {"stat", address_of(confined_stat)},
    {"stat64", address_of(confined_stat)},
    {"lstat", address_of(confined_stat)},
    {"__xstat", address_of(confined_xstat)},
    {"__xstat64", address_of(confined_xstat)},
    {"__lxstat", address_of(confined_lxstat)},
    {"__lxstat64", address_of(confined_lxstat)},
    {"access", address_of(confined_access)},
    {"realpath", address_of(confined_realpath)},
    {"readlink", address_of(confined_readlink)},
    {"unlink", address_of(confined_unlink)},
    {"remove", address_of(confined_unlink)},
    {"chdir", address_of(confined_chdir)},
    {"getenv", address_of(confined_getenv)},
    {"secure_getenv", address_of(confined_getenv)},
    {"putenv", address_of(confined_putenv)},
    {"setenv", address_of(confined_setenv)},
    {"unsetenv", address_of(confined_unsetenv)},
    {"dlopen", address_of(confined_dlopen)},
    {"dlsym", address_of(confined_dlsym)},
    {"dlclose", address_of(confined_dlclose)},
    {"dlerror", address_of(confined_dlerror)},
    {"fork", address_of(confined_fork)},
    {"vfork", address_of(confined_fork)},
    {"waitpid", address_of(confined_waitpid)},
    {"system", address_of(confined_system)},
    {"execv", address_of(confined_exec)},
    {"execvp", address_of(confined_exec)},
    {"execve", address_of(confined_exec)},
    {"socket", address_of(confined_socket)},
    {"connect", address_of(confined_connect)},
    {"gethostbyname_r", address_of(confined_gethostbyname_r)},
    {"getpwuid_r", address_of(confined_getpwuid_r)},
    {"getgrgid_r", address_of(confined_getgrgid_r)},
    {"uname", address_of(confined_uname)},
    {"strerror", address_of(confined_strerror)},
    {"putc", address_of(confined_putc)},
    {"_IO_putc", address_of(confined_putc)},
};

// Imports that name nothing on the host and start nothing: memory, text, numbers, time,
// threads, signals of the process itself, and reading or writing streams and descriptors
// that are already open (every open goes through the replacements above).
const char* const harmless[] = {
    "_ITM_deregisterTMCloneTable",
    "_ITM_registerTMCloneTable",
    "__gmon_start__",
    "__cxa_atexit",
    "__cxa_finalize",
    "__stack_chk_fail",
    "__errno_location",
    "__ctype_b_loc",
    "__ctype_tolower_loc",
    "__ctype_toupper_loc",
    "__fprintf_chk",
    "__printf_chk",
    "__sprintf_chk",
    "__vfprintf_chk",
    "__vsprintf_chk",
    "__fread_chk",
    "__memcpy_chk",
    "__poll_chk",
    "__stpcpy_chk",
    "__strcat_chk",
    "__strcpy_chk",
    "__strncpy_chk",
    "__isoc99_sscanf",
    "__longjmp_chk",
    "__sigsetjmp",
    "_setjmp",
    "__fxstat",
    "__fxstat64",
    "fstat",
    "fstat64",
    "__pthread_register_cancel",
    "__pthread_unregister_cancel",
    "__pthread_unwind_next",
    "_exit",
    "exit",
    "raise",
    "sigaction",
    "sigemptyset",
    "calloc",
    "malloc",
    "free",
    "realloc",
    "clearerr",
    "close",
    "fclose",
    "feof",
    "fflush",
    "fgetc",
    "fgets",
    "fileno",
    "fputc",
    "fread",
    "fseek",
    "fseeko",
    "ftell",
    "ftello",
    "fwrite",
    "getc",
    "putc",
    "rewind",
    "ungetc",
    "ftruncate",
    "read",
    "write",
    "lseek",
    "fcntl",
    "dup2",
    "pipe",
    "isatty",
    "recv",
    "send",
    "inet_addr",
    "inet_ntop",
    "clock",
    "gettimeofday",
    "gmtime_r",
    "localtime_r",
    "mktime",
    "strftime",
    "time",
    "usleep",
    "div",
    "random",
    "srandom",
    "strtod",
    "strtol",
    "strtoll",
    "getpid",
    "getuid",
    "geteuid",
    "getrlimit",
    "sysconf",
    "setlocale",
    "memchr",
    "memcmp",
    "memcpy",
    "memmove",
    "memset",
    "sprintf",
    "stpcpy",
    "strcat",
    "strchr",
    "strcmp",
    "strcpy",
    "strcspn",
    "strdup",
    "strlen",
    "strncat",
    "strncmp",
    "pthread_exit",
    "pthread_getspecific",
    "pthread_key_create",
    "pthread_mutex_lock",
    "pthread_mutex_unlock",
    "pthread_once",
    "pthread_self",
    "pthread_setspecific",
    "stdin",
    "stdout",
    "stderr",
};

}  // namespace

namespace pmsfx::cp {

void set_library_hooks(const LibraryHooks& library_hooks) { hooks = library_hooks; }

void* confined_replacement(const char* name) {
  for (const Replacement& r : replacements)
    if (std::strcmp(r.name, name) == 0) return r.function;
  return nullptr;
}

bool harmless_import(const char* name) {
  for (const char* h : harmless)
    if (std::strcmp(h, name) == 0) return true;
  return false;
}

}  // namespace pmsfx::cp
