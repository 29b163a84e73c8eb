// OS/2 bitmap files: hand-built "BM" and "BA" files in both header formats, files written by
// netpbm's ppmtobmp, and damaged files that must be refused.
#include "platform/pm/image/bitmap_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bitmap_bytes.h"

namespace pmsfx {
namespace {

using test::Bytes;

constexpr BitmapPixel kBlue = 0xFF0000FF;
constexpr BitmapPixel kYellow = 0xFFFFFF00;
constexpr BitmapPixel kBlack = 0xFF000000;

// "BM", 3 x 2, old 12-byte header, 1 bit per pixel, palette blue/yellow.
Bytes old_bm_1bpp() {
  Bytes b;
  b.str("BM").u32(0).u16(0).u16(0).u32(14 + 12 + 6);
  b.u32(12).u16(3).u16(2).u16(1).u16(1);
  b.u8({0xFF, 0x00, 0x00}).u8({0x00, 0xFF, 0xFF});  // blue, green, red triples
  b.u8({0xA0, 0, 0, 0});                            // bottom line: 1 0 1
  b.u8({0x60, 0, 0, 0});                            // top line:    0 1 1
  return b;
}

// 16-entry palette of the newer format: entry i = (red 16i, green 255-16i, blue i).
BitmapPixel palette16(int i) {
  return 0xFF000000u | (static_cast<unsigned>(16 * i) << 16) |
         (static_cast<unsigned>(255 - 16 * i) << 8) | static_cast<unsigned>(i);
}

// "BM", 3 x 2, full 64-byte newer header, 4 bits per pixel.
Bytes new_bm_4bpp() {
  Bytes b;
  b.str("BM").u32(0).u16(0).u16(0).u32(14 + 64 + 16 * 4);
  b.u32(64).u32(3).u32(2).u16(1).u16(4).zeros(64 - 16);
  for (int i = 0; i < 16; ++i) b.u8({i, 255 - 16 * i, 16 * i, 0});
  b.u8({0x12, 0x30, 0, 0});  // bottom: 1 2 3
  b.u8({0xF0, 0x70, 0, 0});  // top:   15 0 7
  return b;
}

// "BA" whose first image is an old-format 8-bit 2 x 2 picture; a second array entry follows.
// The pixel offset counts from the start of the whole file.
Bytes array_old_8bpp() {
  Bytes b;
  b.str("BA").u32(40).u32(0).u16(0).u16(0);
  b.str("BM").u32(0).u16(0).u16(0).u32(0);  // bits offset filled in below
  b.u32(12).u16(2).u16(2).u16(1).u16(8);
  for (int i = 0; i < 256; ++i) b.u8({i / 2, 255 - i, i});  // blue, green, red
  b.zeros(14);                                              // bytes that are not pixels
  b.put32(14 + 10, static_cast<std::uint32_t>(b.size()));
  b.u8({1, 2, 0, 0});      // bottom
  b.u8({254, 255, 0, 0});  // top
  return b;
}

BitmapPixel palette256(int i) {
  return 0xFF000000u | (static_cast<unsigned>(i) << 16) | (static_cast<unsigned>(255 - i) << 8) |
         static_cast<unsigned>(i / 2);
}

// "BA" with a minimal 16-byte newer header, 24 bits per pixel, 2 x 2.
Bytes array_new_24bpp() {
  Bytes b;
  b.str("BA").u32(40).u32(0).u16(0).u16(0);
  b.str("BM").u32(0).u16(0).u16(0).u32(14 + 14 + 16);
  b.u32(16).u32(2).u32(2).u16(1).u16(24);
  b.u8({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0, 0});  // bottom: (3,2,1) (6,5,4)
  b.u8({0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0, 0});  // top: blue, yellow
  return b;
}

// Newer 40-byte header with a used-colour count of 2: index 5 lies beyond the table.
Bytes short_palette_8bpp() {
  Bytes b;
  b.str("BM").u32(0).u16(0).u16(0).u32(14 + 40 + 8);
  b.u32(40).u32(2).u32(1).u16(1).u16(8).u32(0).u32(0).u32(0).u32(0).u32(2).u32(0);
  b.u8({0xFF, 0, 0, 0}).u8({0, 0xFF, 0xFF, 0});
  b.u8({1, 5, 0, 0});
  return b;
}

struct DecodeCase {
  const char* name;
  Bytes (*make)();
  int width, height;
  std::vector<BitmapPixel> pixels;  // top row first
};

class BitmapDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(BitmapDecode, DecodesToExpectedPixels) {
  const DecodeCase& c = GetParam();
  Bytes file = c.make();
  auto image = decode_bitmap_file(file.v.data(), file.size());
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, c.width);
  EXPECT_EQ(image->height, c.height);
  EXPECT_EQ(image->pixels, c.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    HandBuilt, BitmapDecode,
    ::testing::Values(
        DecodeCase{
            "old_bm_1bpp", old_bm_1bpp, 3, 2, {kBlue, kYellow, kYellow, kYellow, kBlue, kYellow}},
        DecodeCase{
            "new_bm_4bpp",
            new_bm_4bpp,
            3,
            2,
            {palette16(15), palette16(0), palette16(7), palette16(1), palette16(2), palette16(3)}},
        DecodeCase{"array_old_8bpp",
                   array_old_8bpp,
                   2,
                   2,
                   {palette256(254), palette256(255), palette256(1), palette256(2)}},
        DecodeCase{
            "array_new_24bpp", array_new_24bpp, 2, 2, {kBlue, kYellow, 0xFF030201, 0xFF060504}},
        DecodeCase{"short_palette_8bpp", short_palette_8bpp, 2, 1, {kYellow, kBlack}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapFileLayout, OldHeaderTakesHeightFrom16BitsNewFrom32) {
  Bytes old_file = old_bm_1bpp();
  auto old_layout = locate_bitmap_file(old_file.v.data(), old_file.size());
  ASSERT_TRUE(old_layout);
  EXPECT_EQ(old_layout->scan_lines, 2u);
  EXPECT_EQ(old_layout->info_offset, 14u);

  Bytes array = array_new_24bpp();
  auto array_layout = locate_bitmap_file(array.v.data(), array.size());
  ASSERT_TRUE(array_layout);
  EXPECT_EQ(array_layout->file_header_offset, 14u);
  EXPECT_EQ(array_layout->info_offset, 28u);
  EXPECT_EQ(array_layout->bits_offset, 44u);
  EXPECT_EQ(array_layout->scan_lines, 2u);
}

// Damages applied to a valid file; each must make the file unreadable.
struct DamageCase {
  const char* name;
  Bytes (*make)();
  void (*damage)(Bytes&);
};

class BitmapReject : public ::testing::TestWithParam<DamageCase> {};

TEST_P(BitmapReject, IsRefused) {
  Bytes file = GetParam().make();
  GetParam().damage(file);
  EXPECT_FALSE(locate_bitmap_file(file.v.data(), file.size()).has_value());
  EXPECT_FALSE(decode_bitmap_file(file.v.data(), file.size()).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, BitmapReject,
    ::testing::Values(
        DamageCase{"lower_case_bm", old_bm_1bpp, [](Bytes& b) { b.v[0] = 'b', b.v[1] = 'm'; }},
        DamageCase{"lower_case_ba", array_old_8bpp, [](Bytes& b) { b.v[0] = 'b', b.v[1] = 'a'; }},
        DamageCase{"icon_type", old_bm_1bpp, [](Bytes& b) { b.v[0] = 'I', b.v[1] = 'C'; }},
        DamageCase{"bits_offset_past_end", old_bm_1bpp,
                   [](Bytes& b) { b.put32(10, static_cast<std::uint32_t>(b.size() + 1)); }},
        DamageCase{"bits_overrun_by_one", old_bm_1bpp, [](Bytes& b) { b.put32(10, 33); }},
        DamageCase{"bits_offset_wraps", old_bm_1bpp, [](Bytes& b) { b.put32(10, 0xFFFFFFFC); }},
        DamageCase{"array_bits_offset_past_end", array_old_8bpp,
                   [](Bytes& b) { b.put32(24, 0x7FFFFFFF); }},
        DamageCase{"header_size_13", old_bm_1bpp, [](Bytes& b) { b.put32(14, 13); }},
        DamageCase{"header_size_65", new_bm_4bpp, [](Bytes& b) { b.put32(14, 65); }},
        DamageCase{"header_size_huge", new_bm_4bpp, [](Bytes& b) { b.put32(14, 0xFFFFFFF0); }},
        DamageCase{"two_planes", old_bm_1bpp, [](Bytes& b) { b.v[22] = 2; }},
        DamageCase{"16_bits_per_pixel", old_bm_1bpp, [](Bytes& b) { b.v[24] = 16; }},
        DamageCase{"compressed", new_bm_4bpp, [](Bytes& b) { b.put32(14 + 16, 2); }},
        DamageCase{"zero_width", old_bm_1bpp, [](Bytes& b) { b.v[18] = 0; }},
        DamageCase{"height_beyond_data", new_bm_4bpp, [](Bytes& b) { b.put32(14 + 8, 3); }},
        DamageCase{"huge_width", new_bm_4bpp, [](Bytes& b) { b.put32(14 + 4, 0x40000000); }},
        DamageCase{"too_short_for_type", old_bm_1bpp, [](Bytes& b) { b.v.resize(1); }},
        DamageCase{"empty", old_bm_1bpp, [](Bytes& b) { b.v.clear(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Every proper prefix of a valid file is refused: headers, colour table or pixels are cut.
TEST(BitmapReject, EveryTruncationIsRefused) {
  for (auto make : {old_bm_1bpp, new_bm_4bpp, array_old_8bpp, array_new_24bpp}) {
    Bytes file = make();
    ASSERT_TRUE(decode_bitmap_file(file.v.data(), file.size()));
    for (std::size_t n = 0; n < file.size(); ++n) {
      std::vector<std::uint8_t> cut(file.v.begin(), file.v.begin() + n);
      EXPECT_FALSE(decode_bitmap_file(cut.data(), cut.size())) << "prefix of " << n << " bytes";
    }
  }
}

TEST(BitmapScanLines, PartialTransferPlacesLinesFromTheBottom) {
  Bytes file = new_bm_4bpp();
  auto layout = locate_bitmap_file(file.v.data(), file.size());
  ASSERT_TRUE(layout);
  std::vector<BitmapPixel> image(3 * 2, 0);
  // Only the second scan line (the top one), starting at line 1.
  const std::uint8_t* top = file.v.data() + layout->bits_offset + 4;
  EXPECT_EQ(decode_bitmap_scan_lines(layout->format, top, 4, 1, 1, image.data(), 3, 2), 1);
  EXPECT_EQ(image[0], palette16(15));
  EXPECT_EQ(image[3], 0u);  // bottom row untouched
  // Two lines from four bytes do not fit: nothing is written.
  std::vector<BitmapPixel> untouched(6, 0);
  EXPECT_EQ(decode_bitmap_scan_lines(layout->format, top, 4, 0, 2, untouched.data(), 3, 2), -1);
  EXPECT_EQ(untouched, std::vector<BitmapPixel>(6, 0));
}

// Fixtures written by netpbm's ppmtobmp, a tool of its own, in the OS/2 (old header) and
// Windows (40-byte header, the newer format) flavours.
class PpmToBmp : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir_template[] = "/tmp/pmsfx-bmp-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    dir_ = dir_template;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes a plain PPM of width x height whose pixels are `pixels` (top row first).
  void write_ppm(int width, int height, const std::vector<BitmapPixel>& pixels) {
    std::ofstream out(dir_ / "in.ppm");
    out << "P3\n" << width << " " << height << "\n255\n";
    for (BitmapPixel p : pixels) {
      out << ((p >> 16) & 255) << " " << ((p >> 8) & 255) << " " << (p & 255) << "\n";
    }
  }

  std::vector<std::uint8_t> convert(const std::string& options) {
    std::string out = (dir_ / "out.bmp").string();
    std::string command =
        "ppmtobmp " + options + " " + (dir_ / "in.ppm").string() + " > " + out + " 2>/dev/null";
    int rc = std::system(command.c_str());
    EXPECT_EQ(rc, 0) << command << " (netpbm is installed by scripts/deps.sh)";
    std::ifstream in(out, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path dir_;
};

// A picture with `colors` distinct colours, width not a multiple of 4 to exercise padding.
std::vector<BitmapPixel> picture(int width, int height, int colors) {
  std::vector<BitmapPixel> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned k = static_cast<unsigned>((x * 7 + y * 3) % colors);
      pixels.push_back(0xFF000000u | ((k * 37u) & 255) << 16 | ((k * 91u + 40) & 255) << 8 |
                       ((255 - k * 13u) & 255));
    }
  }
  return pixels;
}

TEST_F(PpmToBmp, DecodesEveryDepthInBothFormats) {
  struct Case {
    const char* options;
    int colors;
    std::uint32_t header_size;
    int bits;
  };
  const Case cases[] = {
      {"-os2 -bpp=1", 2, 12, 1},       {"-os2 -bpp=4", 16, 12, 4},
      {"-os2 -bpp=8", 200, 12, 8},     {"-os2 -bpp=24", 1000, 12, 24},
      {"-windows -bpp=1", 2, 40, 1},   {"-windows -bpp=4", 9, 40, 4},
      {"-windows -bpp=8", 150, 40, 8}, {"-windows -bpp=24", 1000, 40, 24},
  };
  const int width = 37, height = 23;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    std::vector<BitmapPixel> pixels = picture(width, height, c.colors);
    write_ppm(width, height, pixels);
    std::vector<std::uint8_t> file = convert(c.options);
    auto layout = locate_bitmap_file(file.data(), file.size());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->format.header_size, c.header_size);
    EXPECT_EQ(layout->format.bits_per_pixel, c.bits);
    auto image = decode_bitmap_file(file.data(), file.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, width);
    EXPECT_EQ(image->height, height);
    EXPECT_EQ(image->pixels, pixels);
  }
}

TEST_F(PpmToBmp, TruncatedPixelDataIsRefused) {
  write_ppm(37, 23, picture(37, 23, 16));
  std::vector<std::uint8_t> file = convert("-os2 -bpp=4");
  ASSERT_TRUE(decode_bitmap_file(file.data(), file.size()));
  file.resize(file.size() - 20);  // the top scan line (20 bytes) is missing
  EXPECT_FALSE(decode_bitmap_file(file.data(), file.size()));
}

}  // namespace
}  // namespace pmsfx
