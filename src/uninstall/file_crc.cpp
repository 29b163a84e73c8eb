#include "uninstall/file_crc.h"

#include <cstdio>

#include "archive/ace_format.h"
#include "platform/cp/cp.h"

namespace pmsfx {

bool file_crc(const char* path, std::uint32_t& crc, std::uint64_t& size) {
  std::FILE* in = cp_fopen(path, "rb");
  if (!in) return false;
  std::uint32_t running = ace::kCrcStart;
  size = 0;
  char block[16384];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0; size += n)
    running = ace::archive_crc(running, block, n);
  const bool ok = !std::ferror(in);
  std::fclose(in);
  crc = ~running;  // the archive CRC is the complement of the common one
  return ok;
}

}  // namespace pmsfx
