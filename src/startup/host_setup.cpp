/*
 * Configures the drives, then the restart device unless the drives failed.
 */
#include "startup/host_setup.h"

#include "platform/cp/cp.h"

namespace pmsfx {

bool set_up_host(const HostOptions& options, std::string& error) {
  // An empty option is passed as null, meaning not given.
  if (!cp_configure(options.drives.empty() ? nullptr : options.drives.c_str(),
                    options.boot_drive.empty() ? nullptr : options.boot_drive.c_str(), error))
    return false;
  cp_enable_restart_device(options.restart_device);
  return true;
}

}  // namespace pmsfx
