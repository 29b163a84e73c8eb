// The decoder against hand-made bit streams: code assignment, distances, the history,
// dictionary wrapping, solid entries and the refusals.
#include <gtest/gtest.h>

#include <random>

#include "ace_test_util.h"
#include "message_capture.h"

namespace pmsfx::test {
namespace {

using namespace ace;

std::string one_entry_archive(const FileEntry& e, std::uint16_t main_flags = 0) {
  return main_header(main_flags) + file_header(e);
}

std::string decode_single(const std::string& stream, const std::string& expected) {
  Decoded d = decode_archive(one_entry_archive(lz_entry("x", stream, expected)));
  EXPECT_TRUE(d.located);
  EXPECT_EQ(d.status, 0);
  if (d.contents.size() != 1) return "<no entry>";
  EXPECT_TRUE(d.crc_ok[0]);
  return d.contents[0];
}

std::vector<std::uint8_t> only(unsigned count,
                               std::initializer_list<std::pair<unsigned, std::uint8_t>> set) {
  std::vector<std::uint8_t> v(count, 0);
  for (auto [s, l] : set) v[s] = l;
  return v;
}

TEST(AceCodes, EqualLengthsTakeTheOrderTheSortLeaves) {
  // Lengths 1, 2, 2: the sort leaves symbol 1 behind symbol 2, so symbol 1 gets the
  // smaller of the two 2-bit codes.
  std::uint8_t lengths[3] = {1, 2, 2};
  std::uint16_t codes[3];
  std::uint8_t code_lengths[3];
  ASSERT_TRUE(assign_codes(lengths, 2, 11, codes, code_lengths));
  EXPECT_EQ(codes[0], 0b0);
  EXPECT_EQ(codes[1], 0b10);
  EXPECT_EQ(codes[2], 0b11);

  MessageCapture capture;
  BitWriter w;
  put_length_set(w, {1, 2, 2});
  put_length_set(w, {1});
  w.put(5, kBlockCountBits);
  for (unsigned bits : {0b0u, 0b10u, 0b11u, 0b11u, 0b10u}) w.put(bits, bits == 0 ? 1 : 2);
  EXPECT_EQ(decode_single(w.finish(), std::string("\0\1\2\2\1", 5)), std::string("\0\1\2\2\1", 5));
}

TEST(AceCodes, SingleUsedSymbolConsumesOneBit) {
  MessageCapture capture;
  BitWriter w;
  // The symbol's code fills the table's lower half, so its one bit decides whatever the
  // following bits are.
  put_length_set(w, only(kMainSymbols, {{'A', 1}}));
  put_length_set(w, {3});
  w.put(10, kBlockCountBits);
  w.put(0, 10);  // ten symbols of one bit each
  BlockWriter b = start_flat_block(w, 3);
  for (char c : std::string("BCD")) b.literal(static_cast<unsigned char>(c));
  EXPECT_EQ(decode_single(w.finish(), "AAAAAAAAAABCD"), "AAAAAAAAAABCD");
}

TEST(AceCodes, AllZeroLengthSetGivesTheFirstSortedSymbolWithOneBit) {
  MessageCapture capture;
  BitWriter w;
  // Symbols 0..2 with zero lengths: the sort leaves symbol 2 first.
  put_length_set(w, {0, 0, 0});
  put_length_set(w, {0});
  w.put(4, kBlockCountBits);
  w.put(0, 4);
  BlockWriter b = start_flat_block(w, 1);
  b.literal('z');
  EXPECT_EQ(decode_single(w.finish(), "\2\2\2\2z"), "\2\2\2\2z");
}

// A naive model of the output: literals and copies from explicit back distances.
struct Model {
  std::string out;
  void lit(char c) { out.push_back(c); }
  void copy(std::size_t back, unsigned len) {
    for (unsigned i = 0; i < len; ++i) out.push_back(out[out.size() - back]);
  }
};

TEST(AceDistances, ClassesZeroOneAndTwentyTwo) {
  MessageCapture capture;
  BitWriter w;
  Model m;
  BlockWriter b = start_flat_block(w, 8);
  for (char c : std::string("abcd")) b.literal(static_cast<unsigned char>(c)), m.lit(c);
  b.match(0, 3), m.copy(1, 3);  // class 0: one back
  b.match(1, 2), m.copy(2, 2);  // class 1: two back
  // Class 22 (21 extra bits): 2^21 + 3 copies from 2^21 + 4 back, which the 1 MiB
  // dictionary sees as 4 back.
  std::uint32_t d = (1u << 21) + 3;
  ASSERT_EQ(distance_class(d), 22u);
  b.match(d, 5), m.copy(4, 5);
  b.repeat(0, 4), m.copy(4, 4);  // the history holds d itself
  EXPECT_EQ(decode_single(w.finish(), m.out), m.out);
}

TEST(AceDistances, OverlappingMatchRepeatsTheLastByte) {
  MessageCapture capture;
  BitWriter w;
  BlockWriter b = start_flat_block(w, 2);
  b.literal('q');
  b.match(0, 10);
  EXPECT_EQ(decode_single(w.finish(), std::string(11, 'q')), std::string(11, 'q'));
}

TEST(AceDistances, RepeatSymbolsMoveTheHistory) {
  MessageCapture capture;
  BitWriter w;
  Model m;
  BlockWriter b = start_flat_block(w, 16 + 12);
  for (char c : std::string("abcdefghijklmnop")) b.literal(static_cast<unsigned char>(c)), m.lit(c);
  // New distances 13, 9, 5, 1: most recent first the history reads 1, 5, 9, 13.
  b.match(13, 2), m.copy(14, 2);
  b.match(9, 2), m.copy(10, 2);
  b.match(5, 2), m.copy(6, 2);
  b.match(1, 2), m.copy(2, 2);
  b.repeat(0, 3), m.copy(2, 3);  // 256: the most recent, nothing moves
  b.repeat(0, 2), m.copy(2, 2);
  b.repeat(3, 3), m.copy(14, 3);  // 259: the oldest to the front: 13, 1, 5, 9
  b.repeat(0, 2), m.copy(14, 2);
  b.repeat(1, 2), m.copy(2, 2);   // 257: 1, 13, 5, 9
  b.repeat(3, 4), m.copy(10, 4);  // 259: 9, 1, 13, 5
  b.repeat(2, 3), m.copy(14, 3);  // 258: 13, 9, 1, 5
  b.repeat(2, 3), m.copy(2, 3);   // 258: 1, 13, 9, 5
  EXPECT_EQ(decode_single(w.finish(), m.out), m.out);
}

// Writes one block (count fixed up front) of literals and matches chosen at random, with
// distances below 1000, and the model's output.
std::string random_block_stream(std::mt19937& rng, unsigned symbols, Model& m) {
  BitWriter w;
  BlockWriter b = start_flat_block(w, symbols);
  for (unsigned i = 0; i < symbols; ++i) {
    if (m.out.size() < 4 || rng() % 3 == 0) {
      char c = static_cast<char>('a' + rng() % 26);
      b.literal(static_cast<unsigned char>(c));
      m.lit(c);
    } else {
      std::uint32_t back = 1 + rng() % std::min<std::size_t>(m.out.size(), 1000);
      std::uint32_t d = back - 1;
      unsigned base = match_base_for_distance(d);
      unsigned len = base + rng() % (kMaxLengthSymbol + 1);
      b.match(d, len);
      m.copy(back, len);
    }
  }
  return w.finish();
}

TEST(AceDictionary, WrappingCopiesTheSameBytesAsNotWrapping) {
  MessageCapture capture;
  std::mt19937 rng(7);
  Model m;
  std::string stream = random_block_stream(rng, 3000, m);
  ASSERT_GT(m.out.size(), 20000u);
  FileEntry e = lz_entry("x", stream, m.out);
  e.parameter = 0;  // a 1 KiB dictionary suffices
  for (unsigned bits : {10u, 20u}) {
    Decoded d = decode_archive(one_entry_archive(e), 2048, SIZE_MAX, bits);
    ASSERT_EQ(d.contents.size(), 1u) << bits;
    EXPECT_EQ(d.contents[0], m.out) << bits;
    EXPECT_TRUE(d.crc_ok[0]) << bits;
  }
}

TEST(AceDictionary, LargerOutputBuffersGiveTheSameBytes) {
  MessageCapture capture;
  std::mt19937 rng(11);
  Model m;
  std::string stream = random_block_stream(rng, 2000, m);
  std::string archive = one_entry_archive(lz_entry("x", stream, m.out));
  for (std::size_t capacity : {260u, 2048u, 65536u}) {
    Decoded d = decode_archive(archive, capacity);
    ASSERT_EQ(d.contents.size(), 1u);
    EXPECT_EQ(d.contents[0], m.out) << capacity;
  }
}

TEST(AceSolid, LaterEntriesCopyFromEarlierStoredAndCompressedOnes) {
  MessageCapture capture;
  const std::string first = "The quick brown fox jumps over the lazy dog. ";
  // Entry 2 (compressed) copies all of entry 1 (stored): 45 bytes back.
  BitWriter w2;
  BlockWriter b2 = start_flat_block(w2, 2);
  b2.match(44, 45);
  b2.literal('!');
  std::string second = first + "!";
  // Entry 3 copies from entry 2's output: 46 back is the start of entry 2.
  BitWriter w3;
  BlockWriter b3 = start_flat_block(w3, 1);
  b3.match(45, 9);
  std::string third = first.substr(0, 9);
  std::string archive = main_header(kHdrSolid) + file_header(stored_entry("a", first)) +
                        file_header(lz_entry("b", w2.finish(), second)) +
                        file_header(lz_entry("c", w3.finish(), third));
  Decoded d = decode_archive(archive);
  ASSERT_EQ(d.contents.size(), 3u);
  EXPECT_EQ(d.contents[1], second);
  EXPECT_EQ(d.contents[2], third);
  EXPECT_TRUE(d.crc_ok[1] && d.crc_ok[2]);

  // Not solid: every entry starts at dictionary position 0 and sees no earlier bytes.
  std::string plain = main_header(0) + archive.substr(main_header(kHdrSolid).size());
  Decoded p = decode_archive(plain);
  ASSERT_EQ(p.contents.size(), 3u);
  EXPECT_FALSE(p.crc_ok[1]);
}

TEST(AceStored, EmptyFileGivesNothingAndTheStartCrc) {
  MessageCapture capture;
  Decoded d = decode_archive(one_entry_archive(stored_entry("empty", "")));
  ASSERT_EQ(d.contents.size(), 1u);
  EXPECT_EQ(d.contents[0], "");
  EXPECT_TRUE(d.crc_ok[0]);
  EXPECT_EQ(archive_crc(kCrcStart, "", 0), 0xFFFFFFFFu);
}

struct Refusal {
  const char* what;
  FileEntry entry;
  const char* message;
  int status;
};

TEST(AceRefusals, EachGivesItsMessageAndStatus) {
  FileEntry big = lz_entry("big", std::string(8, '\0'), "abcd");
  big.parameter = 11;  // 2 MiB
  FileEntry locked = stored_entry("locked", "secret");
  locked.flags = kHdrEncrypted;
  FileEntry odd = stored_entry("odd", "data");
  odd.method = 2;
  const Refusal cases[] = {
      {"dictionary", big, "\nNot enough memory or dictionary of archive too large.\n", 1},
      {"encrypted", locked, "\nFound passworded file. Decryption not supported.\n", 10},
      {"method", odd, "\nFile compressed with unknown method. Decompression not possible.\n", 10},
  };
  for (const Refusal& c : cases) {
    MessageCapture capture;
    Decoded d = decode_archive(one_entry_archive(c.entry) + file_header(stored_entry("next", "x")));
    EXPECT_EQ(d.status, c.status) << c.what;
    ASSERT_EQ(capture.boxes.size(), 1u) << c.what;
    EXPECT_EQ(capture.boxes[0], c.message) << c.what;
    EXPECT_EQ(d.names.size(), 1u) << c.what;  // nothing after the refused entry
  }
}

TEST(AceDamage, InvalidTablesFillTheBlockAndTheCrcReportsIt) {
  MessageCapture capture;
  BitWriter w;
  // Twelve symbols of length 1 overfill any table.
  put_length_set(w, std::vector<std::uint8_t>(12, 1));
  Decoded d = decode_archive(one_entry_archive(lz_entry("x", w.finish(), std::string(5000, 'x'))));
  ASSERT_EQ(d.contents.size(), 1u);
  EXPECT_EQ(d.contents[0].size(), 5000u);
  EXPECT_FALSE(d.crc_ok[0]);
  EXPECT_TRUE(capture.boxes.empty());
}

}  // namespace
}  // namespace pmsfx::test
