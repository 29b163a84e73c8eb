// The builder's product description on arbitrary text. A description the builder accepts
// must give a header that the installer reads back field for field, with every header list
// splitting into exactly the records written, in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "header_plan.h"
#include "install/header_lists.h"
#include "payload/payload_reader.h"
#include "payload/payload_writer.h"
#include "product.h"

namespace {

// Pairs the product's records of one kind, in their order, with the records split from that kind's
// header list; a lost, added, reordered or altered record aborts. The caller passes the header
// that was read back, so the lists have been through the text form too.
void check_lists(const pmsfx::build::ProductDescription& product,
                 const pmsfx::PayloadHeader& header) {
  for (const pmsfx::build::RecordKind& kind : pmsfx::build::record_kinds()) {
    std::vector<const pmsfx::build::ListRecord*> written;
    for (const auto& record : product.records)
      if (record.kind == kind.name) written.push_back(&record);
    // The package number and each field end in a separator: a path record with its two fields,
    // 1,LIBPATH,%INSTALLPATH%\DLL, has 3.
    const int separators = static_cast<int>(kind.fields.size()) + 1;
    std::size_t seen = 0;
    pmsfx::split_records(*header.text_field(kind.header_field), separators,
                         [&](const pmsfx::ListRecord& read) {
                           if (!read.complete) {
                             // Only the empty tail after the last record.
                             if (read.separators != 0 || !read.fields[0].empty()) std::abort();
                             return true;
                           }
                           // Must come before the index below, or one record too many would read
                           // past the end of written.
                           if (seen >= written.size()) std::abort();
                           const auto& expected = *written[seen++];
                           if (read.fields[0] != std::to_string(expected.package)) std::abort();
                           // fields[0] held the package number, so field f of the description sits
                           // at f + 1.
                           for (std::size_t f = 0; f < expected.fields.size(); ++f)
                             if (read.fields[f + 1] != expected.fields[f]) std::abort();
                           return true;
                         });
    // The callback cannot notice records missing from the end of the list; the count does.
    if (seen != written.size()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pmsfx;
  std::string text(reinterpret_cast<const char*>(data), size);
  build::ProductDescription product;
  std::string error;
  if (!build::parse_product(text, "/nonexistent/pmsfx-fuzz", product, error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  PayloadHeader header;
  if (!build::make_header(product, header, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  std::string block = header_block(header);
  PayloadHeader read;
  // The block starts with the marker, which the parser does not expect, so pointer and length both
  // move past it.
  if (parse_header_text(block.data() + kHeaderMarkerLength, block.size() - kHeaderMarkerLength,
                        read) != 1)
    std::abort();
  for (int i = 0; i < kTextFieldCount; ++i)
    if (*read.text_field(i) != *header.text_field(i)) std::abort();
  if (read.package_count != header.package_count || read.package_names != header.package_names)
    std::abort();
  check_lists(product, read);
  return 0;
}
