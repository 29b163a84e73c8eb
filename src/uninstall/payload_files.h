// The files this installer's payload holds for an installed section, as they land with the
// section's destination, and putting them back from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uninstall/installed_sections.h"

namespace pmsfx {

struct PackagedFile {
  std::string path;        // where the entry lands (absolute OS/2 path)
  std::uint32_t crc = 0;   // CRC-32 of its bytes (the common one, as "<FileCRC>" lines hold)
  std::uint64_t size = 0;  // bytes
};

// Every file entry of the installable packages (1 and up) where it lands for section: a
// name without a drive below the section's destination; a USERDIR entry where a file of the
// section ends in the rest of its name (the user path of that install is not logged). The
// archive is read whole; nothing is written.
std::vector<PackagedFile> payload_files_for(const InstalledSection& section);

// Writes the payload's bytes of every path in wanted (paths payload_files_for gave) over
// what stands there: the old file waits under a hidden name beside it (".pmsfx-old.NAME")
// and comes back unless the new one is whole with the CRC the log recorded. Returns the paths
// written; the others are as they were.
std::vector<std::string> restore_payload_files(const InstalledSection& section,
                                               const std::vector<std::string>& wanted);

}  // namespace pmsfx
