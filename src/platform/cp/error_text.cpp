/*
 * Turns error numbers into words for the user and prints one-line failure reports to stderr. The
 * reporter first tries to expand the file's name to its full OS/2 form, then makes it printable on
 * one line, and finally adds the wording and the number. Numbers without wording yield null, which
 * the reporter replaces with a general phrase.
 */
#include "platform/cp/error_text.h"

#include <cstdio>
#include <string>

#include "platform/cp/cp_state.h"

namespace pmsfx {

const char* os2_error_text(APIRET rc) {
  switch (rc) {
    case ERROR_DISK_FULL:
      return "the disk is full";
    case ERROR_WRITE_PROTECT:
      return "the disk is write-protected (read-only)";
    case ERROR_NOT_READY:
      return "the drive is not ready";
    case ERROR_ACCESS_DENIED:
      return "access is denied (a read-only file, or a folder of that name)";
    case ERROR_FILE_NOT_FOUND:
      return "the file does not exist";
    case ERROR_PATH_NOT_FOUND:
      return "the folder does not exist";
    case ERROR_INVALID_DRIVE:
      return "there is no such drive";
    case ERROR_SHARING_VIOLATION:
      return "another program has the file open";
    case ERROR_TOO_MANY_OPEN_FILES:
      return "too many files are open";
    case ERROR_WRITE_FAULT:
      return "the disk failed to write";
    case ERROR_READ_FAULT:
      return "the disk failed to read";
    case ERROR_FILENAME_EXCED_RANGE:
      return "the name is too long";
    case ERROR_NOT_ENOUGH_MEMORY:
      return "there is not enough memory";
    default:
      return nullptr;
  }
}

APIRET os2_error_of_errno(int host_errno) { return cp::from_errno(host_errno); }

void report_file_failure(const char* event, const char* file, APIRET rc) {
  char full[CCHMAXPATH] = {};
  const char* name = file ? file : "";
  // If the query fails, the name is reported as the caller gave it.
  if (file && DosQueryPathInfo(file, FIL_QUERYFULLNAME, full, sizeof full) == NO_ERROR) name = full;
  // The report is one line whatever bytes a damaged archive put into a name.
  std::string shown = name;
  // A line feed (0x0A) becomes "?". The unsigned comparison leaves bytes from 0x80 up alone; as
  // negative chars they would be replaced too.
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  const char* text = os2_error_text(rc);
  std::fprintf(stderr, "pmsfx-stub: %s: %s: %s (OS/2 error %lu)\n", event, shown.c_str(),
               text ? text : "the system refused", static_cast<unsigned long>(rc));
}

}  // namespace pmsfx
