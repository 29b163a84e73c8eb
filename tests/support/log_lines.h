// The install log lines that depend on a file's bytes, as the run writes them.
#pragma once

#include <zlib.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace pmsfx::test {

// "<FileCRC>,XXXXXXXX,SIZE": the line after a file's "<FileInst>" line (CRC-32 as zlib
// computes it, the size in bytes), without its line end.
inline std::string file_crc_line(std::string_view bytes) {
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                          static_cast<uInt>(bytes.size()));
  char line[64];
  std::snprintf(line, sizeof line, "<FileCRC>,%08lX,%zu", static_cast<unsigned long>(crc),
                bytes.size());
  return line;
}

}  // namespace pmsfx::test
