/*
 * Turns the bytes of an OS/2 bitmap into opaque 32-bit pixels. decode_bitmap_file has
 * locate_bitmap_file find the headers and pixel data, which in turn calls parse_bitmap_info for
 * the format and palette, and then passes both to decode_bitmap_scan_lines. That last step also
 * accepts a band of lines, so an image can be filled in parts. No state is shared, and refused
 * input comes back as nullopt or -1.
 */
#include "platform/pm/image/bitmap_file.h"

#include <utility>

namespace pmsfx {
namespace {

// Joins single bytes, lowest first, so neither alignment nor the host's byte order matters: 34 12
// gives 0x1234. The caller must have checked that the bytes exist.
std::uint16_t read16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened before its shift, because a top byte of 128 or more shifted by 24 would not
// fit a signed int.
std::uint32_t read32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

BitmapPixel rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return 0xFF000000u | (static_cast<std::uint32_t>(red) << 16) |
         (static_cast<std::uint32_t>(green) << 8) | blue;
}

// Offsets in the newer info header.
constexpr std::size_t kNewCompression = 16;
constexpr std::size_t kNewColorsUsed = 32;

}  // namespace

std::optional<BitmapFormat> parse_bitmap_info(const std::uint8_t* header, std::size_t available) {
  if (header == nullptr || available < 4) return std::nullopt;
  BitmapFormat f;
  f.header_size = read32(header);
  std::size_t entry_size;
  std::uint32_t colors_used = 0;
  if (f.header_size == kBitmapOldHeaderSize) {
    if (available < kBitmapOldHeaderSize) return std::nullopt;
    f.width = read16(header + 4);
    f.height = read16(header + 6);
    f.planes = read16(header + 8);
    f.bits_per_pixel = read16(header + 10);
    entry_size = 3;
  } else if (f.header_size >= kBitmapMinNewHeaderSize && f.header_size <= kBitmapMaxNewHeaderSize) {
    if (available < f.header_size) return std::nullopt;
    std::uint32_t cx = read32(header + 4);
    std::uint32_t cy = read32(header + 8);
    // Compared while still unsigned, since a value such as 0x80000000 would turn negative in the
    // cast below.
    if (cx > static_cast<std::uint32_t>(kBitmapMaxDimension) ||
        cy > static_cast<std::uint32_t>(kBitmapMaxDimension)) {
      return std::nullopt;
    }
    f.width = static_cast<std::int32_t>(cx);
    f.height = static_cast<std::int32_t>(cy);
    f.planes = read16(header + 12);
    f.bits_per_pixel = read16(header + 14);
    // Fields the header is too short to hold count as 0.
    if (f.header_size >= kNewCompression + 4) f.compression = read32(header + kNewCompression);
    // A 16-byte header holds neither optional field, one of 20 bytes holds the compression, and
    // this one needs 36.
    if (f.header_size >= kNewColorsUsed + 4) colors_used = read32(header + kNewColorsUsed);
    entry_size = 4;
  } else {
    return std::nullopt;
  }
  // Also limits the old format, whose 16-bit fields can hold up to 65535.
  if (f.width <= 0 || f.height <= 0 || f.width > kBitmapMaxDimension ||
      f.height > kBitmapMaxDimension || f.planes != 1 || f.compression != 0) {
    return std::nullopt;
  }
  std::size_t table_entries = 0;
  switch (f.bits_per_pixel) {
    case 1:
    case 4:
    case 8: {
      // With 8 bits per pixel full is 256. A newer header that states 16 colours gets 16 entries,
      // or 64 bytes, while 0 or 300 gives the full 256.
      std::size_t full = std::size_t{1} << f.bits_per_pixel;
      // The old format always carries a full table; the newer one may say it holds fewer.
      table_entries =
          (entry_size == 4 && colors_used != 0 && colors_used < full) ? colors_used : full;
      break;
    }
    case 24:
      break;  // direct colour: any table behind the header is not needed
    default:
      return std::nullopt;
  }
  std::size_t table_bytes = table_entries * entry_size;
  // Both header branches made sure that available is at least header_size, so the subtraction
  // can't wrap.
  if (available - f.header_size < table_bytes) return std::nullopt;
  const std::uint8_t* table = header + f.header_size;
  f.palette.reserve(table_entries);
  for (std::size_t i = 0; i < table_entries; ++i) {
    const std::uint8_t* e = table + i * entry_size;
    // The file stores blue first, and the fourth byte of a newer entry is ignored.
    f.palette.push_back(rgb(e[2], e[1], e[0]));
  }
  f.header_and_palette = f.header_size + table_bytes;
  return f;
}

std::size_t bitmap_scan_line_bytes(const BitmapFormat& format) {
  if (format.width <= 0 || format.width > kBitmapMaxDimension) return 0;
  std::size_t bits = static_cast<std::size_t>(format.width) * format.bits_per_pixel;
  // Rounds up to whole 32-bit units. Five pixels of 24 bits are 120 bits, which gives 4 units or
  // 16 bytes, one of them padding.
  return (bits + 31) / 32 * 4;
}

int decode_bitmap_scan_lines(const BitmapFormat& format, const std::uint8_t* bits,
                             std::size_t available, int first_line, int count, BitmapPixel* image,
                             int image_width, int image_height) {
  if (count <= 0) return 0;
  std::size_t line_bytes = bitmap_scan_line_bytes(format);
  if (line_bytes == 0 || bits == nullptr) return -1;
  // Dividing avoids the overflow that count * line_bytes could cause. With 100 bytes and 16 per
  // line, 6 lines fit.
  if (available / line_bytes < static_cast<std::size_t>(count)) return -1;
  int columns = format.width < image_width ? format.width : image_width;
  BitmapPixel black = rgb(0, 0, 0);
  int converted = 0;
  for (int n = 0; n < count; ++n) {
    // The sum is made in 64 bits because first_line + n can exceed an int.
    long long line = static_cast<long long>(first_line) + n;
    if (line < 0 || line >= image_height || image == nullptr) continue;
    // The source position follows n and not converted, so a skipped line still uses up its bytes.
    const std::uint8_t* src = bits + static_cast<std::size_t>(n) * line_bytes;
    BitmapPixel* row = image + static_cast<std::size_t>(image_height - 1 - line) * image_width;
    for (int x = 0; x < columns; ++x) {
      if (format.bits_per_pixel == 24) {
        const std::uint8_t* p = src + static_cast<std::size_t>(x) * 3;
        row[x] = rgb(p[2], p[1], p[0]);
        continue;
      }
      unsigned index;
      switch (format.bits_per_pixel) {
        case 1:
          // The highest bit is the leftmost pixel, so pixel 10 is bit 5 of byte 1.
          index = (src[x >> 3] >> (7 - (x & 7))) & 1u;
          break;
        case 4:
          // Even pixels are in the high four bits, odd ones in the low four.
          index = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
          break;
        default:
          index = src[x];
          break;
      }
      // An index beyond a short colour table shows black.
      row[x] = index < format.palette.size() ? format.palette[index] : black;
    }
    ++converted;
  }
  return converted;
}

std::optional<BitmapFileLayout> locate_bitmap_file(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size < 2) return std::nullopt;
  BitmapFileLayout layout;
  if (data[0] == 'B' && data[1] == 'M') {
    layout.file_header_offset = 0;
  } else if (data[0] == 'B' && data[1] == 'A') {
    layout.file_header_offset = kBitmapArrayHeaderSize;
  } else {
    return std::nullopt;
  }
  layout.info_offset = layout.file_header_offset + kBitmapFileHeaderSize;
  // These bytes cover the whole file header, including the offset read next, and the size field of
  // the info header. parse_bitmap_info checks the rest.
  if (size < layout.info_offset + 4) return std::nullopt;
  layout.bits_offset = read32(data + layout.file_header_offset + 10);
  auto format = parse_bitmap_info(data + layout.info_offset, size - layout.info_offset);
  if (!format) return std::nullopt;
  layout.format = std::move(*format);
  layout.scan_lines = static_cast<std::uint32_t>(layout.format.height);
  // The largest accepted image needs 98304 * 32767 bytes, about 3.2 billion, which still fits a
  // 32-bit size_t.
  std::size_t need = bitmap_scan_line_bytes(layout.format) * layout.scan_lines;
  // bits_offset is compared with size first, so that the subtraction can't wrap.
  if (layout.bits_offset > size || size - layout.bits_offset < need) return std::nullopt;
  return layout;
}

std::optional<DecodedBitmap> decode_bitmap_file(const std::uint8_t* data, std::size_t size) {
  auto layout = locate_bitmap_file(data, size);
  if (!layout) return std::nullopt;
  DecodedBitmap out;
  out.width = layout->format.width;
  out.height = layout->format.height;
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0xFF000000u);
  // The image has the format's own size, so no line is skipped and no column dropped.
  int lines = decode_bitmap_scan_lines(
      layout->format, data + layout->bits_offset, size - layout->bits_offset, 0,
      static_cast<int>(layout->scan_lines), out.pixels.data(), out.width, out.height);
  if (lines < 0) return std::nullopt;
  return out;
}

}  // namespace pmsfx
