/*
 * Turns the system's boot drive number into a letter for the installation, and warns on stderr
 * when the folder meant for the install log is missing.
 */
#include <cstdio>
#include <string>

#include "payload/variables.h"
#include "platform/cp/cp.h"

namespace pmsfx {

void detect_boot_drive(Installation& installation) {
  ULONG drive = 3;  // the query does not fail; C: should it ever
  DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &drive, sizeof drive);
  // Drive numbers count from 1 for A, so 3 gives 'A' + 3 - 1 = 'C'.
  apply_boot_drive(installation, static_cast<char>('A' + drive - 1));
}

bool check_install_log_folder(const Installation& installation) {
  const std::string log = installation.install_log_path;
  // Cuts at the last backslash: C:\DIR\X.LOG gives C:\DIR.
  const std::string folder = log.substr(0, log.rfind('\\'));
  FILESTATUS3 info{};
  if (DosQueryPathInfo(folder.c_str(), FIL_STANDARD, &info, sizeof info) == NO_ERROR &&
      (info.attrFile & FILE_DIRECTORY))
    return true;
  std::fprintf(stderr,
               "pmsfx-stub: warning: the boot drive %c: has no folder %s, where the install log %s "
               "goes; an installation run will fail (make the folder, or give --boot-drive the "
               "drive that holds OS2\\INSTALL)\n",
               log[0], folder.c_str(), log.c_str());
  return false;
}

}  // namespace pmsfx
