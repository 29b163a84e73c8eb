// Writing a payload: the header text and one section per package around archive bytes the
// caller supplies. Used by the builder and by tests that make installers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "payload/payload_reader.h"

namespace pmsfx {

// Why the header cannot be carried by the format ("-" or "~" in a field, more than
// kMaxPackages names, package_count outside 0-20, ...); empty when it can.
std::string header_problem(const PayloadHeader& header);

// Header marker followed by the header text: the 14 text fields, the package count and the
// names, separated by "-" and ended by "~". Writes what it is given, valid or not.
std::string header_block(const PayloadHeader& header);

// Section marker, index, " FILECOUNT-ARCHIVESIZE~": everything in front of the archive data.
// The blank before the file count keeps "index 1, 57 files" from reading as index 15.
std::string section_head(int index, std::uint32_t file_count, std::uint64_t archive_size);

struct PayloadPackage {
  std::uint32_t file_count = 0;
  std::string_view archive;  // the archive bytes
};

// The whole payload: header block, then the sections of packages 0, 1, ... in order.
std::string payload_bytes(const PayloadHeader& header, const std::vector<PayloadPackage>& packages);

// Writes the header block or a section head to out; false on a write error.
bool write_header_block(std::FILE* out, const PayloadHeader& header);
bool write_section_head(std::FILE* out, int index, std::uint32_t file_count,
                        std::uint64_t archive_size);

}  // namespace pmsfx
