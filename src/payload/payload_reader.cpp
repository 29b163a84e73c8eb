/*
 * Locates the payload behind an executable's image and turns its text into a header and package
 * sections. read_header and find_section each decode a marker, get its offset from a search
 * helper, seek just past it and parse what follows. Offsets found in the payload file are
 * remembered in one file-wide record, which opening and closing reset. load_header and
 * locate_package work on the process-wide payload file, so open_payload_file has to come before
 * them; they end the process when the marker or section they need is not found.
 */
#include "payload/payload_reader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <string>

#include "common/messages.h"
#include "payload/marker_search.h"
#include "payload/record_text.h"

namespace pmsfx {
namespace {

// Decimal value like atoi: blanks and tabs skipped, optional sign, digits up to the first
// other character, no digits give 0. Saturates instead of overflowing.
std::int64_t decimal_value(const char* text, std::size_t length, std::int64_t limit) {
  std::size_t i = 0;
  while (i < length && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    int digit = text[i] - '0';
    // The test is true exactly when value * 10 + digit would pass limit, and it is made without
    // overflowing. With limit 2147483647 and value 214748364, digit 7 still fits, while digit 8
    // compares against 214748363 and saturates. Once at limit, value stays there for the remaining
    // digits.
    value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
  }
  // The lowest result is -limit, so the negation cannot overflow; as an int, "-2147483648" gives
  // -2147483647.
  return negative ? -value : value;
}

int int_value(const char* text, std::size_t length) {
  return static_cast<int>(decimal_value(text, length, INT_MAX));
}

bool seek_to(std::FILE* stream, std::int64_t offset) {
  return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

// Where the searches in the installer's own file start. The stub carries its markers only
// encoded, so none lies in its image: the header's is the first after it, and each package's
// section comes after the header and after the sections of lower numbers. A search therefore
// starts at the image's end, after the header's hit, or at the hit of the nearest lower
// section already found; a section found before is not searched again (page changes look
// up package 0 each time).
struct SearchStarts {
  std::FILE* stream = nullptr;  // the payload file these offsets belong to
  std::int64_t image_end = 0;
  std::int64_t header_at = -1;
  std::int64_t sections[kMaxPackages];  // package index to its marker's offset, -1: not found
  // 0 would count as a found offset, since the lookups test for >= 0, so the table needs -1
  // written into it.
  SearchStarts() { std::fill(std::begin(sections), std::end(sections), -1); }
};
SearchStarts starts;

// The search starts for stream; only the payload file's are remembered.
SearchStarts* starts_for(std::FILE* stream) {
  if (stream == nullptr || stream != payload_file.stream) return nullptr;
  // A change of stream drops the old offsets; the image end is then worked out once and serves all
  // later searches in that stream.
  if (starts.stream != stream) {
    starts = SearchStarts{};
    starts.stream = stream;
    starts.image_end = executable_image_end(stream);
  }
  return &starts;
}

std::int64_t find_from(std::FILE* stream, const std::string& pattern, std::int64_t from) {
  return search_stream_from(stream, reinterpret_cast<const unsigned char*>(pattern.data()),
                            pattern.size(), from);
}

std::int64_t find_header_marker(std::FILE* stream, const std::string& marker) {
  SearchStarts* known = starts_for(stream);
  if (!known) return find_from(stream, marker, executable_image_end(stream));
  // A miss leaves header_at at -1, so the next call searches again.
  if (known->header_at < 0) known->header_at = find_from(stream, marker, known->image_end);
  return known->header_at;
}

std::int64_t find_section_marker(std::FILE* stream, int index, const std::string& marker) {
  SearchStarts* known = starts_for(stream);
  if (!known) return find_from(stream, marker, executable_image_end(stream));
  // Such an index has no slot in sections, so it must be turned away before the table is read, and
  // its hit is not remembered.
  if (index < 0 || index >= kMaxPackages) return find_from(stream, marker, known->image_end);
  if (known->sections[index] >= 0) return known->sections[index];
  std::int64_t from = known->header_at >= 0 ? known->header_at : known->image_end;
  // Only the nearest known lower section matters. When package 3 is wanted and only 0 and 1 are
  // known, the search starts at the hit of 1.
  for (int lower = index - 1; lower >= 0; --lower) {
    if (known->sections[lower] < 0) continue;
    from = std::max(from, known->sections[lower]);
    break;
  }
  std::int64_t at = find_from(stream, marker, from);
  if (at >= 0) known->sections[index] = at;
  return at;
}

}  // namespace

std::string* PayloadHeader::text_field(int index) {
  // The order is the field order of the header text. Parsing, writing and the names in
  // header_field_name all go by the same index, so a change here has to be made there too.
  std::string* fields[kTextFieldCount] = {
      &app_name,         &app_version, &installer_title, &default_path,    &folder_list,
      &program_list,     &shadow_list, &object_list,     &config_set_list, &config_path_list,
      &config_line_list, &ask_desktop, &ask_config,      &ask_overwrite};
  return index >= 0 && index < kTextFieldCount ? fields[index] : nullptr;
}

const std::string* PayloadHeader::text_field(int index) const {
  // The cast does no harm: the other overload only picks a member's address, and the result is
  // const again.
  return const_cast<PayloadHeader*>(this)->text_field(index);
}

bool open_payload_file(const char* path) {
  // Closing comes before the path is checked, so a null path or a failed open leaves no file open
  // at all.
  close_payload_file();
  starts = SearchStarts{};
  if (path == nullptr) return false;
  payload_file.stream = std::fopen(path, "rb");
  return payload_file.stream != nullptr;
}

void close_payload_file() {
  if (payload_file.stream) std::fclose(payload_file.stream);
  payload_file.stream = nullptr;
  // fopen may hand out the same FILE address again; starts_for compares only addresses and would
  // then take the old file's offsets for the new one's.
  starts = SearchStarts{};
}

std::unique_ptr<char[]> decode_marker(const char* encoded) {
  std::size_t letters = encoded ? std::strlen(encoded) : 0;
  std::unique_ptr<char[]> bytes(new char[letters / 2 + 1]);
  std::size_t n = 0;
  for (; n < letters / 2; ++n) {
    unsigned high = static_cast<unsigned char>(encoded[2 * n]) - 'A';
    unsigned low = static_cast<unsigned char>(encoded[2 * n + 1]) - 'A';
    // "HA" gives 7 and 0, so the byte is 0x70. The masks keep four bits of each difference, so a
    // letter outside A-P is wrapped rather than refused.
    bytes[n] = static_cast<char>(((high & 15u) << 4) | (low & 15u));
  }
  bytes[n] = '\0';
  return bytes;
}

// The bytes are taken as a zero-terminated string, so a decoded zero byte ends the result early.
std::string decode_marker_string(const char* encoded) { return decode_marker(encoded).get(); }

std::int64_t find_marker(std::FILE* stream, const char* pattern) {
  if (pattern == nullptr) return -1;
  return search_stream(stream, reinterpret_cast<const unsigned char*>(pattern),
                       std::strlen(pattern));
}

std::int64_t find_marker(const char* pattern) { return find_marker(payload_file.stream, pattern); }

// One pass in which every separator or terminator closes the field begun at start. Fields 0-13 go
// to the text members, 14 is the count and later ones are names. The header is reset first and may
// be partly filled when 0 is returned.
int parse_header_text(const char* text, std::size_t length, PayloadHeader& header) {
  header = PayloadHeader{};
  int index = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] != kFieldSeparator && text[i] != kHeaderTerminator) continue;
    const char* field = text + start;
    std::size_t size = i - start;
    if (std::string* target = header.text_field(index)) {
      target->assign(field, size);
    } else if (index == kTextFieldCount) {
      header.package_count = int_value(field, size);
      header.stated_package_count = header.package_count;
    } else if (header.package_names.size() < static_cast<std::size_t>(kMaxPackages)) {
      header.package_names.emplace_back(field, size);
    }
    ++index;
    start = i + 1;
    if (text[i] == kHeaderTerminator) {
      // index has already been raised, so it is the number of fields closed, including the one
      // this terminator ended.
      if (index < kRequiredFieldCount) return 0;
      // Readers index the name table up to package_count: keep both within the table.
      if (header.package_count < 0) header.package_count = 0;
      // A count of 25 becomes 20 here, while stated_package_count stays 25 for header_fault to
      // report.
      if (header.package_count > kMaxPackages) header.package_count = kMaxPackages;
      // Names that are missing become empty strings: a count of 3 with one name gets two empty
      // ones. Surplus names are kept.
      if (header.package_names.size() < static_cast<std::size_t>(header.package_count))
        header.package_names.resize(static_cast<std::size_t>(header.package_count));
      return 1;
    }
  }
  return 0;
}

const char* header_field_name(int index) {
  static const char* const names[kTextFieldCount] = {
      "app_name",         "app_version", "installer_title", "default_path",    "folder_list",
      "program_list",     "shadow_list", "object_list",     "config_set_list", "config_path_list",
      "config_line_list", "ask_desktop", "ask_config",      "ask_overwrite"};
  if (index >= 0 && index < kTextFieldCount) return names[index];
  return index == kTextFieldCount ? "package_count" : "package_name";
}

// Returns the first fault met: the count, then the text fields, then the names. It tests the
// stated count because the held one no longer shows that it was out of range.
std::string header_fault(const PayloadHeader& header) {
  if (header.stated_package_count < 1 || header.stated_package_count > kMaxPackages)
    return "package count " + std::to_string(header.stated_package_count) +
           " is not a number from 1 to " + std::to_string(kMaxPackages);
  auto broken = [](const std::string& what, const std::string& text) -> std::string {
    std::size_t at = record_break_in(text);
    if (at == std::string::npos) return {};
    return what + " holds a control character (" +
           control_character_name(static_cast<unsigned char>(text[at])) + ")";
  };
  for (int i = 0; i < kTextFieldCount; ++i) {
    std::string problem = broken(header_field_name(i), *header.text_field(i));
    if (!problem.empty()) return problem;
  }
  for (std::size_t i = 0; i < header.package_names.size(); ++i) {
    std::string problem = broken("package name " + std::to_string(i), header.package_names[i]);
    if (!problem.empty()) return problem;
  }
  return {};
}

int read_header(std::FILE* stream, PayloadHeader& header) {
  std::string marker = decode_marker_string(kHeaderMarkerEncoded);
  std::int64_t at = find_header_marker(stream, marker);
  // Here header is left as the caller passed it; from the parse on, it is overwritten.
  if (at < 0) return -1;
  std::unique_ptr<char[]> block(new char[kHeaderTextLimit]);
  std::size_t got = 0;
  // If the seek fails, got stays 0 and the parser returns 0, the same result as for a text without
  // a terminator.
  if (seek_to(stream, at + static_cast<std::int64_t>(marker.size())))
    got = std::fread(block.get(), 1, kHeaderTextLimit, stream);
  return parse_header_text(block.get(), got, header);
}

bool find_section(std::FILE* stream, int index, PackageSection& section) {
  // Nothing follows the index in the pattern, so the one for 1 also matches the start of section
  // 10. The first hit is the right one because lower sections lie first.
  std::string search = decode_marker_string(kSectionMarkerEncoded) + std::to_string(index);
  std::int64_t at = find_section_marker(stream, index, search);
  if (at < 0) return false;
  std::int64_t text_start = at + static_cast<std::int64_t>(search.size());
  char text[kSectionTextLimit];
  std::size_t got = 0;
  if (seek_to(stream, text_start)) got = std::fread(text, 1, sizeof text, stream);
  // Fields are gathered in a local, so the caller's section changes only on success.
  PackageSection found;
  found.index = index;
  int field = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < got; ++i) {
    if (text[i] != kFieldSeparator && text[i] != kHeaderTerminator) continue;
    if (field == 0) found.file_count = int_value(text + start, i - start);
    if (field == 1) found.archive_size = decimal_value(text + start, i - start, INT64_MAX);
    ++field;
    start = i + 1;
    if (text[i] == kHeaderTerminator) {
      // The archive starts right behind the "~". For " 57-1000~" the terminator is at i = 8, so
      // the file count is 57, the size 1000 and the offset text_start + 9. Archive bytes that were
      // read along with the text are never looked at.
      found.archive_offset = text_start + static_cast<std::int64_t>(i + 1);
      section = found;
      return true;
    }
  }
  return false;  // no "~" within the section text: not a section
}

int load_header() {
  int result = read_header(payload_file.stream, payload_header);
  if (result < 0) {
    info_box("Could not find Rirorurerevuz header in executable.");
    fatal_exit(kExitNoMarker);
  }
  // A count outside the package table or a value that would break a record makes the
  // header as unusable as a missing terminator.
  if (result == 1 && !header_fault(payload_header).empty()) result = 0;
  if (result == 1) set_message_title(payload_header.installer_title.c_str());
  return result;
}

int locate_package(int index) {
  PackageSection section;
  // The seek is tried only after the section was found; it also places the stream for whoever
  // reads the archive next.
  if (!find_section(payload_file.stream, index, section) ||
      !seek_to(payload_file.stream, section.archive_offset)) {
    info_box("Could not find ACE header in executable.");
    fatal_exit(kExitNoMarker);
  }
  payload_file.files_done = 0;
  payload_file.package_file_count = section.file_count;
  payload_file.archive_size = section.archive_size;
  payload_file.archive_offset = section.archive_offset;
  return 1;
}

}  // namespace pmsfx
