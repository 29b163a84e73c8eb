// The machine: drives, the boot drive, the system's version, sleeping; and the console calls,
// which have no console here and answer at once with fixed results.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cp/cp.h"
#include "script/rexxutil/rexxutil_args.h"
#include "script/rexxutil/rexxutil_functions.h"

namespace pmsfx::rexxutil {
namespace {

// "D", "d:" or "D:" -> 'D'; 0 when the text names no drive.
char drive_letter(const std::string& text) {
  if (text.empty() || text.size() > 2 || (text.size() == 2 && text[1] != ':')) return 0;
  char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return c >= 'A' && c <= 'Z' ? c : 0;
}

ULONG sys_value(ULONG index) {
  ULONG value = 0;
  DosQuerySysInfo(index, index, &value, sizeof value);
  return value;
}

}  // namespace

// SysDriveMap([drive [, option]]) -> "C: D: ..." from drive (default C:) on. Options: USED
// (default) and LOCAL list the mapped drives, FREE the others; REMOTE and DETACHED none.
PMSFX_REXXUTIL_HANDLER(SysDriveMap) {
  if (!arguments_ok(argc, argv, 0, 2)) return kIncorrectCall;
  char first = 'C';
  if (given(argc, argv, 0) && !(first = drive_letter(script_text(argv[0])))) return kIncorrectCall;
  std::string option = given(argc, argv, 1) ? upper(script_text(argv[1])) : "USED";
  if (option != "USED" && option != "FREE" && option != "LOCAL" && option != "REMOTE" &&
      option != "DETACHED")
    return kIncorrectCall;
  ULONG current = 0, map = 0;
  DosQueryCurrentDisk(&current, &map);
  std::string drives;
  for (char d = first; d <= 'Z'; ++d) {
    bool used = map & (1ul << (d - 'A'));
    bool listed = option == "FREE" ? !used : (option == "USED" || option == "LOCAL") && used;
    if (!listed) continue;
    if (!drives.empty()) drives += ' ';
    drives += d;
    drives += ':';
  }
  set_result(result, drives);
  return 0;
}

// SysDriveInfo(drive) -> "D: free total label" (bytes), or '' when the drive is not there.
// The drives have no volume labels: the label is empty.
PMSFX_REXXUTIL_HANDLER(SysDriveInfo) {
  if (!arguments_ok(argc, argv, 1, 1)) return kIncorrectCall;
  char d = drive_letter(script_text(argv[0]));
  if (!d) return kIncorrectCall;
  FSALLOCATE a;
  if (DosQueryFSInfo(static_cast<ULONG>(d - 'A' + 1), FSIL_ALLOC, &a, sizeof a) != NO_ERROR) {
    set_result_empty(result);
    return 0;
  }
  unsigned long long unit = static_cast<unsigned long long>(a.cSectorUnit) * a.cbSector;
  char text[64];
  std::snprintf(text, sizeof text, "%c: %llu %llu ", d, unit * a.cUnitAvail, unit * a.cUnit);
  set_result(result, text);
  return 0;
}

// SysBootDrive() -> "C:"
PMSFX_REXXUTIL_HANDLER(SysBootDrive) {
  (void)argv;
  if (argc != 0) return kIncorrectCall;
  char text[3] = {static_cast<char>('A' + sys_value(QSV_BOOT_DRIVE) - 1), ':', '\0'};
  set_result(result, text);
  return 0;
}

// SysOS2Ver() -> "2.40" (OS/2 Warp 4)
PMSFX_REXXUTIL_HANDLER(SysOS2Ver) {
  (void)argv;
  if (argc != 0) return kIncorrectCall;
  char text[48];
  std::snprintf(text, sizeof text, "%lu.%02lu", sys_value(QSV_VERSION_MAJOR) / 10,
                sys_value(QSV_VERSION_MINOR));
  set_result(result, text);
  return 0;
}

// SysSleep(seconds) -> 0, after that many seconds (a fraction allowed).
PMSFX_REXXUTIL_HANDLER(SysSleep) {
  if (!arguments_ok(argc, argv, 1, 1)) return kIncorrectCall;
  std::string text = script_text(argv[0]);
  size_t start = text.find_first_not_of(" \t"), end = text.find_last_not_of(" \t");
  if (start == std::string::npos) return kIncorrectCall;
  text = text.substr(start, end - start + 1);
  char* stop = nullptr;
  double seconds = std::strtod(text.c_str(), &stop);
  if (!stop || *stop || seconds < 0 || seconds > 4294967.0 ||
      !std::isdigit(static_cast<unsigned char>(text.back())))
    return kIncorrectCall;
  DosSleep(static_cast<ULONG>(seconds * 1000.0 + 0.5));
  return rc_result(result, 0);
}

// SysCls() -> '': there is no screen to clear.
PMSFX_REXXUTIL_HANDLER(SysCls) {
  (void)argv;
  if (argc != 0) return kIncorrectCall;
  set_result_empty(result);
  return 0;
}

// SysCurPos([row, col]) -> "0 0": the cursor never moves from the top left corner.
PMSFX_REXXUTIL_HANDLER(SysCurPos) {
  long row = 0, col = 0;
  if (argc != 0 && (argc != 2 || !whole_number(argv[0], row) || !whole_number(argv[1], col) ||
                    row < 0 || col < 0))
    return kIncorrectCall;
  set_result(result, "0 0");
  return 0;
}

// SysGetKey([ECHO | NOECHO]) -> the Enter key ('0D'x) at once: no one types at a console.
PMSFX_REXXUTIL_HANDLER(SysGetKey) {
  if (!arguments_ok(argc, argv, 0, 1)) return kIncorrectCall;
  if (given(argc, argv, 0)) {
    std::string option = upper(script_text(argv[0]));
    if (option != "ECHO" && option != "NOECHO") return kIncorrectCall;
  }
  set_result(result, "\r");
  return 0;
}

}  // namespace pmsfx::rexxutil
