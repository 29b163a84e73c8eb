#include "platform/cp/cp.h"
#include "startup/payload/variables.h"

namespace pmsfx {

void detect_boot_drive() {
  ULONG drive = 3;  // the query does not fail; C: should it ever
  DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &drive, sizeof drive);
  apply_boot_drive(static_cast<char>('A' + drive - 1));
}

}  // namespace pmsfx
