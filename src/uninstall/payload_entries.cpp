#include "uninstall/payload_entries.h"

#include "archive/archive_reader.h"
#include "archive/extraction.h"
#include "payload/payload_reader.h"

namespace pmsfx {

bool read_payload_entries(std::vector<PayloadEntry>& entries) {
  bool whole = true;
  for (int package = 1; package < payload_header.package_count; ++package) {
    locate_package(package);
    reset_engine();
    StdioSource source(payload_file.stream);
    set_archive_window(&source, static_cast<std::uint64_t>(payload_file.archive_offset),
                       static_cast<std::uint64_t>(payload_file.archive_size));
    if (!locate_archive()) {
      whole = false;
    } else {
      while (read_header(false)) {
        const FileHeaderFields& file = archive_header.file;
        if (archive_header.type != ace::kTypeFile || (file.attributes & ace::kAttrDirectory))
          continue;
        // The header keeps the archive CRC, the complement of the common CRC-32.
        entries.push_back(
            {std::string(archive_header.name_bytes()), ~file.crc, file.original_size});
      }
      if (header_cut_short()) whole = false;
    }
    set_archive_window(nullptr, 0, 0);
    reset_engine();
  }
  return whole;
}

}  // namespace pmsfx
