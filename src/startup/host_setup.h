// Setting the host up from its options: the drive map, the boot drive, the restart device.
#pragma once

#include <cstdio>
#include <string>

#include "startup/host_options.h"

namespace pmsfx {

// False with a one-line cause when the drives cannot be set up.
bool set_up_host(const HostOptions& options, std::string& error);

// Prints the Workplace Shell store of the drives, one object a line; returns the exit code.
int list_objects(std::FILE* out);

}  // namespace pmsfx
