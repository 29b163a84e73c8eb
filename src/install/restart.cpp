/*
 * Asks the DOS$ device to restart the machine.
 */
#include "install/restart.h"

#include "platform/cp/cp.h"

namespace pmsfx {

void restart_system() {
  HFILE device;
  ULONG action;
  // Opens only an existing device; a missing one ends the call here.
  if (DosOpen("\\DEV\\DOS$", &device, &action, 0, FILE_NORMAL,
              OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
              OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
    return;
  DosDevIOCtl(device, IOCTL_DOS, DOS_RESTART, nullptr, 0, nullptr, nullptr, 0, nullptr);
  DosClose(device);
}

}  // namespace pmsfx
