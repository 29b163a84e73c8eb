// Fuzz target for the OS/2 bitmap decoder: whole files, bare info headers and scan lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/pm/image/bitmap_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pmsfx;
  if (auto image = decode_bitmap_file(data, size)) {
    if (image->pixels.size() != static_cast<std::size_t>(image->width) * image->height)
      std::abort();
  }
  // The same bytes as an info header followed by pixel data, into a small image.
  if (auto format = parse_bitmap_info(data, size)) {
    std::size_t used = format->header_and_palette;
    if (used > size) std::abort();
    std::vector<BitmapPixel> image(16 * 16);
    int lines = decode_bitmap_scan_lines(*format, data + used, size - used, -2, format->height,
                                         image.data(), 16, 16);
    if (lines > 16) std::abort();
  }
  return 0;
}
