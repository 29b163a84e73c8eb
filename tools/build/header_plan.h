// Turning a product description into the installer's header text, refusing what the format
// cannot carry.
#pragma once

#include <string>

#include "payload/payload_reader.h"
#include "product.h"

namespace pmsfx::build {

// Longest list the installer's 5000-byte work buffers take (the terminator needs a byte).
inline constexpr std::size_t kMaxListLength = 4999;
// The package number of a header list record.
inline constexpr int kFirstRecordPackage = 1;
inline constexpr int kLastRecordPackage = 19;
// Name of package 0 in the header (it is never shown: package 0 is not offered for choice).
inline constexpr char kPackageZeroName[] = "Installer";

// The comma-separated text of the records of one kind, each ended by its last separator,
// as the installer's list splitter reads them.
std::string list_text(const ProductDescription& product, const RecordKind& kind);

// Fills header from product. False with the reason when the header cannot carry it: a "-"
// or "~" in any field, a control character other than TAB in any field, a "," in a record field,
// more than 20 packages, a list of 5000 characters or more, a record package outside 1-19 or naming
// no package, more than one
// [[line]] record, a default path without drive and root, a header text too long.
bool make_header(const ProductDescription& product, PayloadHeader& header, std::string& error);

}  // namespace pmsfx::build
