// Reading an archive entry by entry through the installer's own reader and decoder, for
// list, verify, extract and unace.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "archive/archive_status.h"

namespace pmsfx::build {

struct WalkEntry {
  std::string name;
  std::uint32_t size = 0, packed = 0, time = 0, attributes = 0, crc = 0;
  std::uint8_t method = 0;
  unsigned dictionary_bits = 0;
  bool directory() const { return (attributes & 0x10) != 0; }
};

struct WalkVisitor {
  // Called for every file header; return false to skip decoding the entry.
  std::function<bool(const WalkEntry&)> entry;
  // Decoded bytes of the entry; return false to stop (with the error already recorded).
  std::function<bool(const std::uint8_t*, std::size_t)> data;
  // After an entry was decoded: whether its CRC matched.
  std::function<void(const WalkEntry&, bool crc_ok)> done;
};

struct WalkResult {
  bool ok = false;  // located, every header whole, every name sound, every decoded CRC right
  std::uint32_t entries = 0;
  bool solid = false;
  std::string problem;                        // the first problem, naming the entry
  ArchiveStatus status = ArchiveStatus::kOk;  // how the engine's reading ended
};

// Walks the archive that lies at [start, start + size) of stream. With decode false only
// the headers are read. An entry whose name the installer takes for damage (a ".." or
// empty component, a control character) ends the walk as the installer's extraction ends:
// it is counted but not visited.
WalkResult walk_archive(std::FILE* stream, std::uint64_t start, std::uint64_t size, bool decode,
                        const WalkVisitor& visitor);

}  // namespace pmsfx::build
