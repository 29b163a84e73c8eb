#include "uninstall/payload_entries.h"

#include "archive/archive_reader.h"
#include "payload/payload_reader.h"

namespace pmsfx {

bool read_payload_entries(std::vector<PayloadEntry>& entries) {
  bool whole = true;
  for (int package = 1; package < payload_header.package_count; ++package) {
    locate_package(package);
    StdioSource source(payload_file.stream);
    ExtractionControl control;
    AceReader reader(control);
    reader.open(&source, static_cast<std::uint64_t>(payload_file.archive_offset),
                static_cast<std::uint64_t>(payload_file.archive_size));
    if (!reader.locate()) {
      whole = false;
      continue;
    }
    while (reader.read_header(false)) {
      const ArchiveHeader& header = reader.header();
      if (header.type != ace::kTypeFile || (header.file.attributes & ace::kAttrDirectory)) continue;
      // The header keeps the archive CRC, the complement of the common CRC-32.
      entries.push_back(
          {std::string(header.name_bytes()), ~header.file.crc, header.file.original_size});
    }
    // A header cut short or failing its CRC ends the reading before the archive does.
    if (reader.header_cut_short() || reader.header_broken() || !control.ok() ||
        reader.window().offset() < static_cast<std::uint64_t>(payload_file.archive_size))
      whole = false;
  }
  return whole;
}

}  // namespace pmsfx
