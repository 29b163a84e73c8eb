// ACE archives made in memory with the encoder, for payloads and extraction tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/ace_encoder.h"
#include "platform/cp/cp.h"

namespace pmsfx::test {

// A directory, or a file with these bytes; the name uses "\" between folders.
struct ArchiveEntry {
  std::string name;
  std::string data;
  bool directory = false;
};

// The entries in order as one archive, all stamped dos_time; files get file_attributes,
// directories FILE_DIRECTORY. A refusal of the encoder fails the calling test.
inline std::string ace_archive(const std::vector<ArchiveEntry>& entries, std::uint32_t dos_time,
                               const EncoderOptions& options = {},
                               std::uint32_t file_attributes = 0x20u) {
  std::string bytes;
  AceEncoder encoder(
      [&bytes](const std::uint8_t* data, std::size_t n) {
        bytes.append(reinterpret_cast<const char*>(data), n);
        return true;
      },
      options);
  for (const ArchiveEntry& e : entries) {
    EntryMeta meta{e.name, dos_time, e.directory ? FILE_DIRECTORY : file_attributes};
    if (e.directory)
      EXPECT_TRUE(encoder.add_directory(meta)) << encoder.error();
    else
      EXPECT_TRUE(encoder.add_buffer(
          meta, std::span(reinterpret_cast<const std::uint8_t*>(e.data.data()), e.data.size())))
          << encoder.error();
  }
  EXPECT_TRUE(encoder.finish()) << encoder.error();
  return bytes;
}

// Options for an archive whose entries are read one by one by name.
inline EncoderOptions not_solid() {
  EncoderOptions options;
  options.solid = false;
  return options;
}

}  // namespace pmsfx::test
