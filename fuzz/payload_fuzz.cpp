// Feeds arbitrary bytes to the payload reader as the installer's own executable: the header
// marker search, the header text, and the search for every package section. A header that
// parses and that the writer accepts must read back field for field from what the writer
// makes of it, and the installer must not take it as incomplete.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "payload/marker_search.h"
#include "payload/payload_reader.h"
#include "payload/payload_writer.h"

namespace {

bool same_header(const pmsfx::PayloadHeader& a, const pmsfx::PayloadHeader& b) {
  for (int i = 0; i < pmsfx::kTextFieldCount; ++i)
    if (*a.text_field(i) != *b.text_field(i)) return false;
  return a.package_count == b.package_count && a.package_names == b.package_names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pmsfx;
  if (size == 0) return 0;  // fmemopen needs at least one byte
  std::FILE* stream = ::fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (!stream) return 0;

  PayloadHeader header;
  int found = read_header(stream, header);
  if (found == 1 && static_cast<int>(header.package_names.size()) > kMaxPackages) std::abort();
  // A header the installer accepts has a package count within its table.
  if (found == 1 && header_fault(header).empty() &&
      (header.stated_package_count < 1 || header.stated_package_count > kMaxPackages))
    std::abort();
  for (int index = 0; index <= kMaxPackages; ++index) {
    PackageSection section;
    if (!find_section(stream, index, section)) continue;
    if (section.index != index || section.archive_offset < 0 ||
        section.archive_offset > static_cast<std::int64_t>(size))
      std::abort();
  }
  std::fclose(stream);

  // The header text on its own, as the reader splits it.
  PayloadHeader parsed;
  const char* text = reinterpret_cast<const char*>(data);
  if (parse_header_text(text, size, parsed) == 1 && header_problem(parsed).empty()) {
    std::string block = header_block(parsed);
    std::string again_text = block.substr(kHeaderMarkerLength);
    PayloadHeader again;
    if (parse_header_text(again_text.data(), again_text.size(), again) != 1 ||
        !same_header(parsed, again) || !header_fault(again).empty())
      std::abort();
  }

  // The marker decoder on arbitrary text.
  std::string encoded(text, size < 64 ? size : 64);
  (void)decode_marker_string(encoded.c_str());
  return 0;
}
