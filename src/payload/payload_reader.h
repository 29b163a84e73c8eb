// Reading the payload out of the installer's own executable: the marker search, the header
// and the package sections.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "payload/payload_format.h"

namespace pmsfx {

// The header fields by index (see payload_format.h).
struct PayloadHeader {
  std::string app_name;                    // 0
  std::string app_version;                 // 1
  std::string installer_title;             // 2
  std::string default_path;                // 3
  std::string folder_list;                 // 4
  std::string program_list;                // 5
  std::string shadow_list;                 // 6
  std::string object_list;                 // 7
  std::string config_set_list;             // 8
  std::string config_path_list;            // 9
  std::string config_line_list;            // 10
  std::string ask_desktop;                 // 11
  std::string ask_config;                  // 12
  std::string ask_overwrite;               // 13
  int package_count = 0;                   // 14, converted like atoi, held within 0-20
  int stated_package_count = 0;            // 14 as converted, before it is held
  std::vector<std::string> package_names;  // 15 on; the reader keeps at most kMaxPackages

  // Text field 0-13 by index; null for any other index.
  std::string* text_field(int index);
  const std::string* text_field(int index) const;
};

// One package section as found in the file.
struct PackageSection {
  int index = 0;
  int file_count = 0;
  std::int64_t archive_size = 0;
  std::int64_t archive_offset = 0;  // file offset of the first archive byte
};

// The installer's own executable, open for binary reading from start-up until exit, and the
// state locate_package leaves for the package last located. One extraction reads it at a
// time (the callers guard that); files_done is counted by the extraction thread while the
// main thread reads it for the progress display.
struct PayloadFile {
  std::FILE* stream = nullptr;
  int package_file_count = 0;
  std::int64_t archive_size = 0;
  std::int64_t archive_offset = 0;
  std::atomic<int> files_done{0};
};

// Process-wide: the installer's own executable and the header read from it at start-up; the
// process has one file, whichever installation reads it.
inline PayloadFile payload_file;
inline PayloadHeader payload_header;

// Opens path for binary reading as payload_file (closing any earlier one). False if it
// cannot be opened.
bool open_payload_file(const char* path);
void close_payload_file();

// Decodes an A-P encoded marker; stops at the end of the text or an odd last letter.
std::unique_ptr<char[]> decode_marker(const char* encoded);
std::string decode_marker_string(const char* encoded);

// Offset of the first occurrence of the zero-terminated pattern (1 to 256 bytes) in the
// stream, or -1. The same offset the 512/256-byte window search gives; the stream position
// is left undefined.
std::int64_t find_marker(std::FILE* stream, const char* pattern);
std::int64_t find_marker(const char* pattern);  // in payload_file

// Splits a header text into fields. 1 when a "~" ends at least the 15 required fields, 0
// otherwise. Names beyond kMaxPackages are ignored.
int parse_header_text(const char* text, std::size_t length, PayloadHeader& header);

// The name of header field index (0-13: "app_name" ... "ask_overwrite"; 14
// "package_count"; beyond: "package_name").
const char* header_field_name(int index);

// Why a parsed header cannot be used although it is terminated, or empty: a package count
// that is not a number from 1 to kMaxPackages, or a field or package name holding a
// character that would break a one-line record (record_text.h). The installer takes such a
// header as incomplete.
std::string header_fault(const PayloadHeader& header);

// Finds the header in stream and parses it. 1 on success, 0 when the text has no terminator
// (or too few fields), -1 when the marker is missing. Never exits.
int read_header(std::FILE* stream, PayloadHeader& header);

// Finds the section of package index. False when it is missing or its "~" is not within its
// kSectionTextLimit bytes. Never exits.
bool find_section(std::FILE* stream, int index, PackageSection& section);

// Loads payload_header from payload_file: 1 on success, 0 when the header text has no
// terminator or too few fields, or has a header_fault. A missing marker shows "Could not find
// Rirorurerevuz header in executable." and exits with 2.
int load_header();

// Locates the section of package index in payload_file, fills package_file_count,
// archive_size, archive_offset, sets files_done to 0 and leaves the stream at
// archive_offset. Returns 1. A missing section shows "Could not find ACE header in
// executable." and exits with 2.
int locate_package(int index);

}  // namespace pmsfx
