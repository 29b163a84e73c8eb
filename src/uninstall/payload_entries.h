// The file entries of the installer's own product packages, read from their archive headers
// (nothing is decoded): what an uninstall may remove.
#pragma once

#include <vector>

#include "uninstall/uninstall_plan.h"

namespace pmsfx {

// Every file entry of packages 1 to package_count - 1 of payload_file, in package and
// archive order. False when a package's archive cannot be read to its end: the entries
// read so far are kept. A missing package section ends the program as at a run's start.
bool read_payload_entries(std::vector<PayloadEntry>& entries);

}  // namespace pmsfx
