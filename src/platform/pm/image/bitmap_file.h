// Decoding of OS/2 bitmaps: the info header with its colour table, the bottom-up scan lines,
// and whole bitmap files ("BM" single images and "BA" bitmap arrays, whose first image is
// used).
//
// Two info header formats exist. The old one is 12 bytes (16-bit width and height, colour
// table of 3-byte blue/green/red triples); the newer one is 16 to 64 bytes long (32-bit
// width and height, compression and used-colour count when the header is long enough,
// colour table of 4-byte blue/green/red/flags entries). Uncompressed images of 1, 4, 8 and
// 24 bits per pixel are decoded; every scan line is padded to a multiple of 4 bytes and
// line 0 is the bottom one.
//
// Every reader here takes the number of bytes available behind its pointer and checks each
// offset and size against it before reading, so a damaged or hostile file is rejected, never
// read outside its bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pmsfx {

// A decoded pixel: 0xFFRRGGBB (opaque, the layout of a native-endian 32-bit ARGB surface).
using BitmapPixel = std::uint32_t;

inline constexpr std::uint32_t kBitmapOldHeaderSize = 12;
inline constexpr std::uint32_t kBitmapMinNewHeaderSize = 16;
inline constexpr std::uint32_t kBitmapMaxNewHeaderSize = 64;
inline constexpr std::size_t kBitmapFileHeaderSize = 14;   // type, size, hot spot, bits offset
inline constexpr std::size_t kBitmapArrayHeaderSize = 14;  // type, size, next, display cx, cy
// Larger images are refused: PM coordinates are 16-bit quantities.
inline constexpr std::int32_t kBitmapMaxDimension = 32767;

// What an info header says about an image, with its colour table decoded.
struct BitmapFormat {
  std::uint32_t header_size = 0;  // 12 for the old format, 16..64 for the newer one
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t planes = 0;
  std::uint16_t bits_per_pixel = 0;
  std::uint32_t compression = 0;       // 0: uncompressed, the only kind decoded
  std::vector<BitmapPixel> palette;    // empty for 24 bits per pixel
  std::size_t header_and_palette = 0;  // bytes of the header plus its colour table
};

// Parses the info header at `header` (which starts with its 32-bit size) and its colour
// table. `available` is the number of readable bytes from `header` on; pass SIZE_MAX only for
// a header already validated by the caller. Nullopt for an unknown header size, a zero or
// oversized dimension, planes other than 1, a depth other than 1, 4, 8 or 24, compression,
// or a header or colour table that does not fit in `available`.
std::optional<BitmapFormat> parse_bitmap_info(const std::uint8_t* header, std::size_t available);

// Bytes of one padded scan line of `format` (0 when that would overflow).
std::size_t bitmap_scan_line_bytes(const BitmapFormat& format);

// Converts `count` scan lines of `format`, bottom-up, from `bits` (`available` bytes) into
// `image`, a top-down image of `image_width` x `image_height` pixels; scan line `first_line`
// is the first in `bits`. Lines outside the image are skipped and columns beyond the image
// width are dropped. Returns the number of lines converted, or -1 when `bits` is too short
// for `count` lines (then nothing is written).
int decode_bitmap_scan_lines(const BitmapFormat& format, const std::uint8_t* bits,
                             std::size_t available, int first_line, int count, BitmapPixel* image,
                             int image_width, int image_height);

// Where the parts of a bitmap file lie, every offset checked against the file size.
struct BitmapFileLayout {
  std::size_t file_header_offset = 0;  // 0 for "BM", 14 for "BA"
  std::size_t info_offset = 0;         // file header offset + 14
  std::size_t bits_offset = 0;         // from the file header, counted from the file start
  std::uint32_t scan_lines = 0;        // the height of the info header
  BitmapFormat format;
};

// Locates the first image of a "BM" or "BA" file (types compared byte for byte, so "bm" is
// not one). Nullopt for any other type, headers that do not fit, an image format that
// parse_bitmap_info refuses, or pixel data for all scan lines that does not lie inside the
// file.
std::optional<BitmapFileLayout> locate_bitmap_file(const std::uint8_t* data, std::size_t size);

// A decoded image: width x height pixels, top row first.
struct DecodedBitmap {
  int width = 0;
  int height = 0;
  std::vector<BitmapPixel> pixels;
};

// Decodes the first image of a bitmap file; nullopt when locate_bitmap_file refuses it.
std::optional<DecodedBitmap> decode_bitmap_file(const std::uint8_t* data, std::size_t size);

}  // namespace pmsfx
