// The Control Program stand-in: OS/2's Dos calls over a map of drive letters to host folders.
//
// The OS/2 part (types, constants, Dos* calls) is declared in the global namespace as OS/2
// programs expect. The basic types match the ones Regina's rexxsaa.h declares, so both headers
// can be included together. The host side (drive map, path resolution, restart device, test
// hooks) lives in namespace pmsfx at the end of this file.
//
// Paths: "C:\A\B" (absolute), "\X" (root of the current drive), "D:REL" (relative to D:'s
// current directory), "REL\F" (relative to the current drive's current directory). Both "\" and
// "/" separate components. Components match existing entries without regard to letter case;
// new entries keep the caller's case. ".." at a root stays at the root, and no path leaves its
// drive's folder: a symbolic link whose target lies outside it is refused (ERROR_ACCESS_DENIED).
// The current drive is process-wide, and each drive keeps its own current directory; all of
// it is shared by every thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Basic types (same definitions as rexxsaa.h, guarded the same way).

#include "platform/os2_types.h"

// rexxsaa.h makes APIRET a macro for ULONG; either way it is ULONG.
#ifndef APIRET
typedef ULONG APIRET;
#endif

typedef ULONG HFILE;
typedef HFILE* PHFILE;
typedef ULONG HDIR;
typedef HDIR* PHDIR;
typedef ULONG TID;
typedef TID* PTID;

// ---------------------------------------------------------------------------------------------
// Error codes.

#define NO_ERROR 0
#define ERROR_INVALID_FUNCTION 1
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_ACCESS 12
#define ERROR_INVALID_DRIVE 15
#define ERROR_CURRENT_DIRECTORY 16
#define ERROR_NOT_SAME_DEVICE 17
#define ERROR_NO_MORE_FILES 18
#define ERROR_WRITE_PROTECT 19
#define ERROR_NOT_READY 21
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_SHARING_VIOLATION 32
#define ERROR_NOT_SUPPORTED 50
#define ERROR_FILE_EXISTS 80
#define ERROR_CANNOT_MAKE 82
#define ERROR_INVALID_PARAMETER 87
#define ERROR_OPEN_FAILED 110
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_DISK_FULL 112
#define ERROR_NO_MORE_SEARCH_HANDLES 113
#define ERROR_INVALID_CATEGORY 117
#define ERROR_INVALID_NAME 123
#define ERROR_INVALID_LEVEL 124
#define ERROR_NEGATIVE_SEEK 131
#define ERROR_DIR_NOT_EMPTY 145
#define ERROR_BAD_PATHNAME 161
#define ERROR_MAX_THRDS_REACHED 164
#define ERROR_ALREADY_EXISTS 183
#define ERROR_ENVVAR_NOT_FOUND 203
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_INVALID_EA_NAME 254
#define ERROR_EA_LIST_INCONSISTENT 255
#define ERROR_EAS_DIDNT_FIT 275
#define ERROR_EAS_NOT_SUPPORTED 282
#define ERROR_THREAD_NOT_TERMINATED 294
#define ERROR_INVALID_THREADID 309
#define ERROR_INVALID_ADDRESS 487

// ---------------------------------------------------------------------------------------------
// Limits, attributes and information levels.

#define CCHMAXPATH 260
#define CCHMAXPATHCOMP 256

// File attributes (attrFile, ulAttribute, DosFindFirst's attribute).
#define FILE_NORMAL 0x0000
#define FILE_READONLY 0x0001
#define FILE_HIDDEN 0x0002
#define FILE_SYSTEM 0x0004
#define FILE_DIRECTORY 0x0010
#define FILE_ARCHIVED 0x0020
// DosFindFirst: entries must carry these attributes.
#define MUST_HAVE_READONLY (FILE_READONLY << 8)
#define MUST_HAVE_HIDDEN (FILE_HIDDEN << 8)
#define MUST_HAVE_SYSTEM (FILE_SYSTEM << 8)
#define MUST_HAVE_DIRECTORY (FILE_DIRECTORY << 8)
#define MUST_HAVE_ARCHIVED (FILE_ARCHIVED << 8)

// Information levels.
#define FIL_STANDARD 1
#define FIL_QUERYEASIZE 2       // DosSetPathInfo: sets the extended attributes of an EAOP2
#define FIL_QUERYEASFROMLIST 3  // DosQueryPathInfo: reads the extended attributes an EAOP2 names
#define FIL_QUERYFULLNAME 5     // DosQueryPathInfo: the fully qualified name, case as on disk
#define FSIL_ALLOC 1

// DosSetPathInfo options.
#define DSPI_WRTTHRU 0x10

// DosFindFirst handles.
#define HDIR_SYSTEM 1
#define HDIR_CREATE ((HDIR)0xFFFFFFFFul)

// DosQuerySysInfo indexes.
#define QSV_MAX_PATH_LENGTH 1
#define QSV_BOOT_DRIVE 5
#define QSV_VERSION_MAJOR 11
#define QSV_VERSION_MINOR 12
#define QSV_MS_COUNT 14
#define QSV_MAX 26

// DosError.
#define FERR_DISABLEHARDERR 0x0000
#define FERR_ENABLEHARDERR 0x0001
#define FERR_ENABLEEXCEPTION 0x0000
#define FERR_DISABLEEXCEPTION 0x0002

// DosOpen open flags: what to do when the file exists (low nibble) and when it is new.
#define OPEN_ACTION_FAIL_IF_EXISTS 0x0000
#define OPEN_ACTION_OPEN_IF_EXISTS 0x0001
#define OPEN_ACTION_REPLACE_IF_EXISTS 0x0002
#define OPEN_ACTION_FAIL_IF_NEW 0x0000
#define OPEN_ACTION_CREATE_IF_NEW 0x0010
// DosOpen open mode.
#define OPEN_ACCESS_READONLY 0x0000
#define OPEN_ACCESS_WRITEONLY 0x0001
#define OPEN_ACCESS_READWRITE 0x0002
#define OPEN_SHARE_DENYREADWRITE 0x0010
#define OPEN_SHARE_DENYWRITE 0x0020
#define OPEN_SHARE_DENYREAD 0x0030
#define OPEN_SHARE_DENYNONE 0x0040
#define OPEN_FLAGS_NOINHERIT 0x0080
#define OPEN_FLAGS_SEQUENTIAL 0x0100
#define OPEN_FLAGS_RANDOM 0x0200
#define OPEN_FLAGS_NO_CACHE 0x1000
#define OPEN_FLAGS_FAIL_ON_ERROR 0x2000
#define OPEN_FLAGS_WRITE_THROUGH 0x4000
#define OPEN_FLAGS_DASD 0x8000
// DosOpen action taken.
#define FILE_EXISTED 1
#define FILE_CREATED 2
#define FILE_TRUNCATED 3

// DosSetFilePtr methods.
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

// DosAllocMem flags.
#define PAG_READ 0x0001
#define PAG_WRITE 0x0002
#define PAG_EXECUTE 0x0004
#define PAG_GUARD 0x0008
#define PAG_COMMIT 0x0010
#define OBJ_TILE 0x0040
#define fALLOC (PAG_COMMIT | PAG_READ | PAG_WRITE | PAG_EXECUTE | OBJ_TILE)

// DosCreateThread flags and DosWaitThread options.
#define CREATE_READY 0
#define CREATE_SUSPENDED 1
#define STACK_SPARSE 0
#define STACK_COMMITTED 2
#define DCWW_WAIT 0
#define DCWW_NOWAIT 1

// The restart driver's I/O control request.
#define IOCTL_DOS 0xD5
#define DOS_RESTART 0xAB

// ---------------------------------------------------------------------------------------------
// Records.

// DOS date and time: 16-bit words, 2-second granularity, years counted from 1980.
struct FDATE {
  USHORT day : 5;
  USHORT month : 4;
  USHORT year : 7;
};
struct FTIME {
  USHORT twosecs : 5;
  USHORT minutes : 6;
  USHORT hours : 5;
};
typedef FDATE* PFDATE;
typedef FTIME* PFTIME;
static_assert(sizeof(FDATE) == 2 && sizeof(FTIME) == 2);

// The three stamps, sizes and attributes of a path (level FIL_STANDARD), 24 bytes as on OS/2.
struct FILESTATUS3 {
  FDATE fdateCreation;
  FTIME ftimeCreation;
  FDATE fdateLastAccess;
  FTIME ftimeLastAccess;
  FDATE fdateLastWrite;
  FTIME ftimeLastWrite;
  std::uint32_t cbFile;
  std::uint32_t cbFileAlloc;
  std::uint32_t attrFile;
};
typedef FILESTATUS3* PFILESTATUS3;
static_assert(sizeof(FILESTATUS3) == 24);

// One DosFindFirst/DosFindNext entry (level FIL_STANDARD). Several entries are packed into
// the caller's buffer, each starting at a 4-byte boundary; oNextEntryOffset is 0 for the last.
struct FILEFINDBUF3 {
  std::uint32_t oNextEntryOffset;
  FDATE fdateCreation;
  FTIME ftimeCreation;
  FDATE fdateLastAccess;
  FTIME ftimeLastAccess;
  FDATE fdateLastWrite;
  FTIME ftimeLastWrite;
  std::uint32_t cbFile;
  std::uint32_t cbFileAlloc;
  std::uint32_t attrFile;
  UCHAR cchName;
  CHAR achName[CCHMAXPATHCOMP];
};
typedef FILEFINDBUF3* PFILEFINDBUF3;

// A drive's allocation (level FSIL_ALLOC). The counts stay below 2^32 as on OS/2: large
// drives report larger allocation units.
struct FSALLOCATE {
  ULONG idFileSystem;
  ULONG cSectorUnit;
  ULONG cUnit;
  ULONG cUnitAvail;
  USHORT cbSector;
};
typedef FSALLOCATE* PFSALLOCATE;

// Extended attributes: a list of names (GEA2LIST) asks for values, a list of names and values
// (FEA2LIST) carries them. Entries start at 4-byte boundaries; oNextEntryOffset is 0 for the
// last. Names are kept in upper case, values as the bytes given (their type word included).
// DosOpen and DosCreateDir take no attributes: they expect a null EAOP2.
#pragma pack(push, 1)
struct GEA2 {
  ULONG oNextEntryOffset;
  BYTE cbName;     // length of szName without its terminator
  CHAR szName[1];  // zero-terminated
};
struct GEA2LIST {
  ULONG cbList;  // bytes of the whole list, this field included
  GEA2 list[1];
};
struct FEA2 {
  ULONG oNextEntryOffset;
  BYTE fEA;
  BYTE cbName;
  USHORT cbValue;  // the value follows the name's terminator; 0 removes (or: not present)
  CHAR szName[1];
};
struct FEA2LIST {
  ULONG cbList;
  FEA2 list[1];
};
#pragma pack(pop)
typedef GEA2* PGEA2;
typedef GEA2LIST* PGEA2LIST;
typedef FEA2* PFEA2;
typedef FEA2LIST* PFEA2LIST;
struct EAOP2 {
  PGEA2LIST fpGEA2List;
  PFEA2LIST fpFEA2List;
  ULONG oError;
};
typedef EAOP2* PEAOP2;

typedef VOID APIENTRY FNTHREAD(ULONG);
typedef FNTHREAD* PFNTHREAD;

// ---------------------------------------------------------------------------------------------
// The calls. Drive numbers: 0 the current drive (where allowed), 1 A:, 2 B:, 3 C: ...

APIRET APIENTRY DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf);

APIRET APIENTRY DosSetDefaultDisk(ULONG disknum);
// logical: bit 0 set for A:, bit 1 for B: ..., one bit per mapped drive.
APIRET APIENTRY DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical);
// Sets the current directory of the path's drive (not the current drive).
APIRET APIENTRY DosSetCurrentDir(PCSZ pszDir);
// The current directory of a drive without drive letter and leading backslash ("" at the
// root). *pcbBuf: in the buffer size, out the size needed including the terminator;
// ERROR_BUFFER_OVERFLOW when the buffer is too small.
APIRET APIENTRY DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf);

// Fails with ERROR_ACCESS_DENIED when the name exists (as OS/2 does), ERROR_PATH_NOT_FOUND
// when the parent is missing.
APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PEAOP2 peaop2);
// A read-only file or a directory: ERROR_ACCESS_DENIED.
APIRET APIENTRY DosDelete(PCSZ pszFile);
// Only an empty directory; not a drive's current directory (ERROR_CURRENT_DIRECTORY).
APIRET APIENTRY DosDeleteDir(PCSZ pszDir);
// Renames a file or directory on the same drive (ERROR_NOT_SAME_DEVICE otherwise); an existing
// target is not replaced (ERROR_ACCESS_DENIED).
APIRET APIENTRY DosMove(PCSZ pszOld, PCSZ pszNew);

// FIL_STANDARD (FILESTATUS3), FIL_QUERYFULLNAME (pInfoBuf receives the full OS/2 name) or
// FIL_QUERYEASFROMLIST (pInfoBuf is an EAOP2: every name of its GEA2LIST gets an entry in its
// FEA2LIST, cbValue 0 for an attribute the path does not have; ERROR_BUFFER_OVERFLOW when the
// FEA2LIST's cbList is too small).
APIRET APIENTRY DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf,
                                 ULONG cbInfoBuf);
// FIL_STANDARD: a date and time pair that is all zero leaves that stamp unchanged; the
// directory bit of attrFile is ignored. FIL_QUERYEASIZE: pInfoBuf is an EAOP2 whose FEA2LIST
// is written (an entry with cbValue 0 removes that attribute); a read-only file refuses
// (ERROR_ACCESS_DENIED), a host without extended attributes gives ERROR_EAS_NOT_SUPPORTED.
APIRET APIENTRY DosSetPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf,
                               ULONG flOptions);
APIRET APIENTRY DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf);

// Wildcards "*" and "?" in the last component, matched without regard to case ("*.*" also
// matches names without a dot). Hidden, system and directory entries are included only when
// their bits are in ulAttribute; MUST_HAVE_ bits require them. A non-root directory yields
// "." and ".." first when directories are included; the other names follow sorted without
// regard to case. *pcFileNames: in the number wanted, out the number returned. *phdir:
// HDIR_CREATE for a new handle (returned), HDIR_SYSTEM for the shared one. No entry:
// ERROR_NO_MORE_FILES (the handle is then closed).
APIRET APIENTRY DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf,
                             ULONG cbBuf, PULONG pcFileNames, ULONG ulInfoLevel);
APIRET APIENTRY DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames);
APIRET APIENTRY DosFindClose(HDIR hDir);

// Free space from the host file system of the drive's folder.
APIRET APIENTRY DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf);

// Hard-error pop-ups never appear on this host; the setting is only remembered.
APIRET APIENTRY DosError(ULONG error);

// Files and devices. "\DEV\DOS$" (with or without a drive) is the restart device, present
// only when the host enabled it (pmsfx::cp_enable_restart_device). Opening a missing file
// without OPEN_ACTION_CREATE_IF_NEW, or an existing one with OPEN_ACTION_FAIL_IF_EXISTS,
// gives ERROR_OPEN_FAILED; writing to or replacing a read-only file ERROR_ACCESS_DENIED.
// Sharing modes are accepted and not enforced. Handles are the host's file descriptors, so
// they fit an int; 0, 1 and 2 are standard input, output and error.
APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE pHf, PULONG pulAction, ULONG cbFile,
                        ULONG ulAttribute, ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2);
APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
APIRET APIENTRY DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual);
APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual);
APIRET APIENTRY DosClose(HFILE hFile);
// On the restart device, category IOCTL_DOS function DOS_RESTART ends the program
// (pmsfx::kRestartExitCode, after a line on stderr). Anything else: ERROR_INVALID_CATEGORY
// or ERROR_INVALID_FUNCTION.
APIRET APIENTRY DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams,
                            ULONG cbParmLenMax, PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax,
                            PULONG pcbDataLen);

// Modules in use never block deletion on this host: succeeds when the old module exists.
APIRET APIENTRY DosReplaceModule(PCSZ pszOldModule, PCSZ pszNewModule, PCSZ pszBackupModule);

// Committed, zero-filled blocks (flags must include PAG_COMMIT and one of PAG_READ/PAG_WRITE).
APIRET APIENTRY DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag);
APIRET APIENTRY DosFreeMem(PVOID pb);

// Starts pfn(param) on a new thread. cbStack is a minimum: every thread gets at least
// pmsfx::kMinThreadStack, because the host's libraries need far more than OS/2 programs
// ask for. CREATE_SUSPENDED is not supported (ERROR_INVALID_PARAMETER).
APIRET APIENTRY DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG param, ULONG flag, ULONG cbStack);
// Waits for the thread *ptid (DCWW_WAIT) or checks it (DCWW_NOWAIT: ERROR_THREAD_NOT_TERMINATED
// while it runs). A thread can be waited for once, also after it has ended.
APIRET APIENTRY DosWaitThread(PTID ptid, ULONG option);
APIRET APIENTRY DosSleep(ULONG msec);

// Reads a variable of the emulated environment (pmsfx::cp_env_get) by name, without regard to
// case; ERROR_ENVVAR_NOT_FOUND when it is not set. The value stays valid until the variable
// changes.
APIRET APIENTRY DosScanEnv(PCSZ pszName, PCSZ* ppszValue);

// ---------------------------------------------------------------------------------------------
// Host side.

namespace pmsfx {

// Exit code of the program when a restart has been requested through \DEV\DOS$.
inline constexpr int kRestartExitCode = 5;
// Smallest stack a DosCreateThread thread gets.
inline constexpr unsigned long kMinThreadStack = 1ul << 20;

// Parses "C=DIR,D=DIR" (letters in any case; DIR may be relative to the host's working
// directory) and replaces the drive map with it; every drive starts at its root and the boot
// drive (else the first mapped one) becomes current. Every folder must exist. On failure the
// map is unchanged and error holds a one-line cause.
bool cp_set_drive_map(const std::string& spec, std::string& error);
// Maps one letter to an existing host folder (replacing an earlier mapping of the letter),
// starting at its root. Other drives keep their current directories.
bool cp_map_drive(char letter, const std::string& host_dir, std::string& error);
// The boot drive (default C). It need not be mapped; calls on it then fail like on any
// unmapped drive.
bool cp_set_boot_drive(char letter, std::string& error);
char cp_boot_drive();
// Host folder of a drive letter, empty when unmapped.
std::string cp_drive_folder(char letter);

// Default sandbox: $PMSFX_SANDBOX, else $XDG_DATA_HOME/pmsfx/sandbox, else
// $HOME/.local/share/pmsfx/sandbox, else /tmp/pmsfx-sandbox-<uid>.
std::string cp_default_sandbox_root();
// Replaces the drive map with the boot drive alone, mapped to ROOT/<letter> (created when
// missing), and gives it a minimal boot drive (cp_populate_boot_drive).
bool cp_use_sandbox(const std::string& root, std::string& error);
// Creates what is missing of a minimal boot drive: \OS2\INSTALL, \TEMP and \CONFIG.SYS with a
// few typical lines. Existing files are left alone.
bool cp_populate_boot_drive(std::string& error);

// What pmsfx-stub calls with its options (null when not given): the drive map from drives or
// $PMSFX_DRIVES, the boot drive from boot_drive or $PMSFX_BOOT_DRIVE, and without any map the
// default sandbox. Starts every mapped drive at its root with the boot drive current.
bool cp_configure(const char* drives, const char* boot_drive, std::string& error);

// The emulated OS/2 environment, the only one pages and the installer's own lookups see (the
// host's stays invisible). It is filled on first use from the SET lines of the boot drive's
// CONFIG.SYS, then TMP and TEMP from the installer's own options (the host variables of
// those two names, which the user gives as OS/2 paths). Names ignore case.
bool cp_env_get(const std::string& name, std::string& value);
// Sets a variable; an empty value removes it, as OS/2's SET does.
void cp_env_set(const std::string& name, const std::string& value);
// Every variable as "NAME=value", by name.
std::vector<std::string> cp_env_list();
// Forgets the environment, so the next use fills it again (after the drives change).
void cp_env_reset();

// What a confined library reaches instead of the host. open_library maps a library name as
// the library asks for it ("libRexxUtil.so") to a handle of the caller's (null: no such
// library), find_symbol a handle and an entry name to a function (null: none).
struct LibraryHooks {
  void* (*open_library)(const char* name) = nullptr;
  void* (*find_symbol)(void* handle, const char* name) = nullptr;
};
// Confines the loaded shared library whose file name contains file_part to the emulated
// machine: its calls that take file names act on OS/2 names on the mapped drives (relative to
// the current drive and directory; "/etc/passwd" is "\ETC\PASSWD" there), its environment is
// the emulated one, its library loading goes to hooks, it starts no process (fork fails), and
// it opens no socket and learns nothing of the host's users or name. The program's own calls and
// those of other libraries are untouched. Fails, changing nothing, when the library is not loaded
// or imports a function this confinement has not examined. Calling it again only replaces the
// hooks.
bool cp_confine_library(const char* file_part, LibraryHooks hooks, std::string& error);

// Overwrites the one zero-terminated text `text` in the read-only memory of the loaded library
// whose file name contains file_part with `replacement` (of the same length). Fails, changing
// nothing, when the library is not loaded or holds that text other than exactly once; a
// second call finds the replacement and succeeds.
bool cp_replace_library_text(const char* file_part, const char* text, const char* replacement,
                             std::string& error);
// The same for any bytes, of its code too; `what` names them in the error.
bool cp_replace_library_bytes(const char* file_part, const std::string& what,
                              std::string_view bytes, std::string_view replacement,
                              std::string& error);

// Makes \DEV\DOS$ present (true) or absent (false, the default).
void cp_enable_restart_device(bool enabled);

// Forgets the drive map, the current drive and directories, open find handles and the
// restart device; boot drive back to C. For tests.
void cp_reset();

// Resolves an OS/2 path to the host path it names (the existing part with the case found on
// disk, missing components in the caller's case). Returns NO_ERROR when the path resolves
// (whether or not its last component exists), ERROR_PATH_NOT_FOUND when a parent is missing,
// or the error that the Dos calls would give.
APIRET cp_host_path(const char* os2_path, std::string& host_path);
// The fully qualified OS/2 name ("C:\APPS\X.EXE", case as on disk for existing components).
APIRET cp_full_path(const char* os2_path, std::string& full_path);

// Opens an OS/2 path as a C stream with fopen's modes ("rb", "ab", "wb", "r+b" ...). Creating
// needs an existing parent; writing to a read-only file fails (errno EACCES). Returns null
// with errno set on failure. Reads and writes go through the same host operations as the Dos
// calls.
std::FILE* cp_fopen(const char* os2_path, const char* mode);

// Renames an existing file over another on the same drive, replacing it in one step (the
// host's rename): what a program that rewrites a file through a temporary copy needs, which
// DosMove does not offer. Errors as DosMove's, but an existing target is replaced.
APIRET cp_replace_file(const char* from_os2, const char* to_os2);

// Gives a file this process created with DosOpen (and has open) one DOS date and time as
// its creation, last-access and last-write stamps, its attributes left as they are: what an
// unpacked file gets, set on the open file so that its path is not looked up again.
// ERROR_NOT_SUPPORTED for a handle whose file existed before its DosOpen or was made
// read-only there: the caller stamps such a file through DosSetPathInfo instead.
APIRET cp_stamp_new_file(HFILE file, USHORT dos_date, USHORT dos_time);

// Every host file operation passes one choke point; a hook installed here sees each one with
// the host path and can make it fail by returning an errno value (0 lets it proceed). For
// tests that need a failing disk. Null removes the hook.
enum class HostOp { create, open_read, write, read, mkdir, rename, remove, set_info };
void cp_set_fault_hook(std::function<int(HostOp op, const std::string& host_path)> hook);

// Installs a fault hook from a setting "OP:N:ERROR" (the Nth operation of kind OP fails) or
// "OP:N+:ERROR" (the Nth and every later one): OP is create, open_read, write, read, mkdir,
// rename, remove or set_info; ERROR an errno name (ENOSPC, EACCES, EIO, EROFS, ...),
// "disk-full" or a number; SIGKILL, SIGINT, SIGTERM or SIGHUP send that signal to the process
// right before the operation instead (after the last three the operation goes on once the
// program has taken the signal); OP "any" counts operations of every kind.
// Each injected fault writes one line to stderr. cp_configure
// applies $PMSFX_FAULT this way once the drives are set up. False with the cause when the
// setting is malformed.
bool cp_set_fault_setting(const std::string& setting, std::string& error);

}  // namespace pmsfx
