/*
 * Builds the text and section layout that payload_reader.cpp parses back. header_block and
 * section_head return strings, payload_bytes joins them with the archives in memory, and the write
 * functions send the same strings to a stream. None of these checks its input; header_problem does
 * that and has to be called beforehand when the result must be readable.
 */
#include "payload/payload_writer.h"

#include <string>

namespace pmsfx {
namespace {

bool write_all(std::FILE* out, const std::string& bytes) {
  // Success means the stream took all the bytes; buffered data can still fail to reach the disk at
  // a later flush or close.
  return out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

bool has_separator(const std::string& text) {
  // The format has no escape for these two: "a-b" would be read back as two fields, and a "~"
  // would end the header early.
  return text.find_first_of("-~") != std::string::npos;
}

}  // namespace

std::string header_problem(const PayloadHeader& header) {
  for (int i = 0; i < kTextFieldCount; ++i) {
    if (has_separator(*header.text_field(i)))
      return std::string(header_field_name(i)) +
             " contains \"-\" or \"~\", which the header cannot carry";
  }
  if (header.package_count < 1 || header.package_count > kMaxPackages)
    return "package count " + std::to_string(header.package_count) + " is outside 1 to " +
           std::to_string(kMaxPackages);
  // More names than package_count are accepted up to this limit; fewer are not.
  if (header.package_names.size() > static_cast<std::size_t>(kMaxPackages))
    return "more than " + std::to_string(kMaxPackages) + " package names";
  if (header.package_names.size() < static_cast<std::size_t>(header.package_count))
    return "fewer package names than packages";
  for (const std::string& name : header.package_names) {
    if (has_separator(name)) return "package name \"" + name + "\" contains \"-\" or \"~\"";
  }
  // The installer refuses a header whose values would break a one-line record.
  PayloadHeader stated = header;
  // The parser sets this member, so a header filled in by hand still has 0 there, which
  // header_fault would report as a bad count.
  stated.stated_package_count = header.package_count;
  std::string fault = header_fault(stated);
  if (!fault.empty()) return fault;
  std::string block = header_block(header);
  // The reader loads kHeaderTextLimit bytes from behind the marker, so the marker does not count,
  // but the "~" does.
  if (block.size() - kHeaderMarkerLength > kHeaderTextLimit)
    return "header text is longer than " + std::to_string(kHeaderTextLimit) + " bytes";
  return {};
}

std::string header_block(const PayloadHeader& header) {
  std::string block = decode_marker_string(kHeaderMarkerEncoded);
  for (int i = 0; i < kTextFieldCount; ++i) {
    block += *header.text_field(i);
    block += kFieldSeparator;
  }
  block += std::to_string(header.package_count);
  // Each name brings its own separator, so none stands before the terminator: count 2 with names A
  // and B ends in "2-A-B~".
  for (const std::string& name : header.package_names) {
    block += kFieldSeparator;
    block += name;
  }
  block += kHeaderTerminator;
  return block;
}

std::string section_head(int index, std::uint32_t file_count, std::uint64_t archive_size) {
  // The blank keeps the index apart from the file count (read like atoi, which skips it):
  // without it section 1 with 57 files would read "...157-" and be found as section 15.
  return decode_marker_string(kSectionMarkerEncoded) + std::to_string(index) + ' ' +
         std::to_string(file_count) + kFieldSeparator + std::to_string(archive_size) +
         kHeaderTerminator;
}

std::string payload_bytes(const PayloadHeader& header,
                          const std::vector<PayloadPackage>& packages) {
  std::string bytes = header_block(header);
  // The position in packages becomes the section index. Ascending order is required, since the
  // reader starts looking for a section at the hit of a lower one.
  for (std::size_t i = 0; i < packages.size(); ++i) {
    bytes += section_head(static_cast<int>(i), packages[i].file_count, packages[i].archive.size());
    bytes.append(packages[i].archive);
  }
  return bytes;
}

bool write_header_block(std::FILE* out, const PayloadHeader& header) {
  return write_all(out, header_block(header));
}

bool write_section_head(std::FILE* out, int index, std::uint32_t file_count,
                        std::uint64_t archive_size) {
  return write_all(out, section_head(index, file_count, archive_size));
}

}  // namespace pmsfx
