#include "payload/marker_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "payload/payload_format.h"
#include "payload/payload_reader.h"
#include "payload_test_util.h"

namespace pmsfx {
namespace {

// The marker search as the installer defines it: a 512-byte window moved by 256 bytes,
// comparing at window positions 0 to 511 - L.
std::int64_t window_search(std::FILE* stream, const std::string& pattern) {
  const std::size_t length = pattern.size();
  unsigned char window[512] = {};
  std::fseek(stream, 0, SEEK_SET);
  std::int64_t base = 0;
  std::fread(window, 1, 512, stream);
  for (;;) {
    for (std::size_t p = 0; p + length <= 511; ++p) {
      if (std::memcmp(window + p, pattern.data(), length) == 0)
        return base + static_cast<std::int64_t>(p);
    }
    if (std::feof(stream)) return -1;
    std::memmove(window, window + 256, 256);
    std::fread(window + 256, 1, 256, stream);
    base += 256;
  }
}

std::string random_bytes(std::mt19937& random, std::size_t size) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  return bytes;
}

TEST(DecodeMarker, GivesThirteenAndTenBytesWithoutZero) {
  std::string header = decode_marker_string(kHeaderMarkerEncoded);
  std::string section = decode_marker_string(kSectionMarkerEncoded);
  EXPECT_EQ(header.size(), kHeaderMarkerLength);
  EXPECT_EQ(section.size(), kSectionMarkerLength);
  EXPECT_EQ(std::strlen(decode_marker(kHeaderMarkerEncoded).get()), kHeaderMarkerLength);
}

TEST(DecodeMarker, PairsLettersAndIgnoresAnOddLastOne) {
  EXPECT_EQ(decode_marker_string("EBEC"), "AB");
  EXPECT_EQ(decode_marker_string("EBECE"), "AB");
  EXPECT_EQ(decode_marker_string("PPAB"), "\xff\x01");
  EXPECT_EQ(decode_marker_string(""), "");
}

// Random files with markers planted at offsets that matter: the block boundary at 512,
// window edges, the large read blocks of the fast search, the file's last bytes.
TEST(FindMarker, AgreesWithTheWindowSearch) {
  std::mt19937 random(20261221);
  const std::string patterns[] = {decode_marker_string(kHeaderMarkerEncoded),
                                  decode_marker_string(kSectionMarkerEncoded) + "1",
                                  decode_marker_string(kSectionMarkerEncoded) + "19", "\x7f", "ab"};
  struct Plant {
    std::size_t file_size;
    std::vector<std::size_t> offsets;
  };
  const std::size_t block = 256 * 1024;
  const Plant plants[] = {
      {4096, {505}},             // straddles offset 512
      {4096, {500, 505}},        // the first of two wins
      {4096, {1790, 700}},       // order in the file, not in planting
      {511, {511 - 13}},         // ends on the last byte of a one-window file
      {512, {499}},              // ends at window position 511
      {770, {757}},              // ends on the last byte after a short read
      {1024, {}},                // absent
      {100, {}},                 // shorter than a window
      {block * 3, {block - 6}},  // straddles a read block of the fast search
      {block * 2 + 17, {block * 2 + 17 - 13}},
      {300, {0}},
  };
  for (const std::string& pattern : patterns) {
    for (const Plant& plant : plants) {
      std::string bytes = random_bytes(random, plant.file_size);
      for (std::size_t at : plant.offsets) {
        if (at + pattern.size() <= bytes.size()) bytes.replace(at, pattern.size(), pattern);
      }
      test::TempFile file(bytes);
      std::FILE* stream = std::fopen(file.path().c_str(), "rb");
      ASSERT_NE(stream, nullptr);
      std::int64_t expected = window_search(stream, pattern);
      std::int64_t got = find_marker(stream, pattern.c_str());
      std::fclose(stream);
      // Short patterns also occur by chance in random bytes: compare with a plain search.
      std::string::size_type plain = bytes.find(pattern);
      EXPECT_EQ(got, plain == std::string::npos ? -1 : static_cast<std::int64_t>(plain));
      EXPECT_EQ(got, expected) << "pattern length " << pattern.size() << ", file size "
                               << plant.file_size;
    }
  }
}

TEST(FindMarker, HeaderMarkerStraddlingOffset512IsFound) {
  std::string marker = decode_marker_string(kHeaderMarkerEncoded);
  std::string bytes(2000, 'x');
  bytes.replace(506, marker.size(), marker);
  test::TempFile file(bytes);
  std::FILE* stream = std::fopen(file.path().c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(find_marker(stream, marker.c_str()), 506);
  std::fclose(stream);
}

// Many candidate positions: a two-letter alphabet makes the first and last byte agree often.
TEST(SearchBytes, MatchesAPlainSearchOnDenseCandidates) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::size_t size = random() % 200;
    std::size_t length = 1 + random() % 12;
    std::string hay(size, 'a'), needle(length, 'a');
    for (char& c : hay) c = (random() & 1) ? 'a' : 'b';
    for (char& c : needle) c = (random() & 1) ? 'a' : 'b';
    std::string::size_type plain = hay.find(needle);
    std::ptrdiff_t got =
        search_bytes(reinterpret_cast<const unsigned char*>(hay.data()), hay.size(),
                     reinterpret_cast<const unsigned char*>(needle.data()), needle.size());
    EXPECT_EQ(got, plain == std::string::npos ? -1 : static_cast<std::ptrdiff_t>(plain))
        << hay << " / " << needle;
  }
}

TEST(FindMarker, NoStreamOrEmptyPatternFindsNothing) {
  EXPECT_EQ(find_marker(nullptr, "x"), -1);
  test::TempFile file("abc");
  std::FILE* stream = std::fopen(file.path().c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(find_marker(stream, ""), -1);
  EXPECT_EQ(find_marker(stream, "c"), 2);
  std::fclose(stream);
}

}  // namespace
}  // namespace pmsfx
