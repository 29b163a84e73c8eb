// Archives made by the encoder, read back through the reader and decoder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ace_test_util.h"
#include "archive/ace_encoder.h"
#include "encoder_test_inputs.h"

namespace pmsfx {
namespace {

using test::encode;
using test::expect_round_trip;
using test::Input;
using test::random_bytes;
using test::text_bytes;

std::vector<Input> inputs() {
  std::vector<Input> v;
  v.push_back({"empty", ""});
  v.push_back({"one byte", "x"});
  std::string every;
  for (int i = 0; i < 256; ++i) every.push_back(static_cast<char>(i));
  v.push_back({"every byte value", every});
  v.push_back({"every byte value, twice", every + every});
  v.push_back({"long run", std::string(300000, 'a')});
  std::string runs;
  for (int i = 0; i < 2000; ++i)
    runs += std::string(static_cast<std::size_t>(i % 300 + 1), static_cast<char>(i % 7));
  v.push_back({"runs of every length", runs});
  v.push_back({"text", text_bytes(400000, 1)});
  // Records of 40 bytes, each the one before with one byte changed: a match, a literal and
  // the same distance again, over and over.
  std::string records = random_bytes(40, 5);
  for (unsigned i = 1; i < 3000; ++i) {
    records += records.substr(records.size() - 40);
    records[records.size() - 40 + (i * 7) % 40] = static_cast<char>(i);
  }
  v.push_back({"records one byte apart", records});
  v.push_back({"random", random_bytes(100000, 2)});
  // Random blocks repeated 700 KiB apart: matches reach far back and the decoder's
  // dictionary wraps around several times.
  std::string far = random_bytes(700 << 10, 3);
  std::string wrap = far + text_bytes(100000, 4) + far + far.substr(1000, 300000);
  v.push_back({"more than 1 MiB", wrap});
  return v;
}

using test::Case;

class EncoderRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(EncoderRoundTrip, EveryInputAsItsOwnArchive) {
  for (const Input& in : inputs()) {
    SCOPED_TRACE(in.name);
    EncoderOptions options;
    options.level = GetParam().level;
    options.solid = GetParam().solid;
    expect_round_trip({in}, encode({in}, options));
  }
}

TEST_P(EncoderRoundTrip, AllInputsInOneArchive) {
  EncoderOptions options;
  options.level = GetParam().level;
  options.solid = GetParam().solid;
  expect_round_trip(inputs(), encode(inputs(), options));
}

TEST_P(EncoderRoundTrip, ManySmallFilesWithMatchesAcrossThem) {
  std::vector<Input> files;
  std::string common = text_bytes(3000, 7);
  for (int i = 0; i < 300; ++i) {
    std::string body = "/* file " + std::to_string(i) + " */\n" +
                       common.substr(static_cast<std::size_t>(i * 7) % 2000, 600) +
                       random_bytes(static_cast<std::size_t>(i % 5), static_cast<unsigned>(i));
    files.push_back(
        {"src\\part" + std::to_string(i / 50) + "\\file" + std::to_string(i) + ".c", body});
  }
  EncoderOptions options;
  options.level = GetParam().level;
  options.solid = GetParam().solid;
  expect_round_trip(files, encode(files, options));
}

INSTANTIATE_TEST_SUITE_P(Levels, EncoderRoundTrip, test::every_level_case(), test::level_case_name);

TEST(Encoder, SolidArchiveUsesEarlierFiles) {
  std::vector<Input> files;
  std::string shared = text_bytes(20000, 9) + random_bytes(20000, 10);
  for (int i = 0; i < 5; ++i) files.push_back({"copy" + std::to_string(i), shared});
  EncoderOptions solid, separate;
  separate.solid = false;
  std::string a = encode(files, solid), b = encode(files, separate);
  expect_round_trip(files, a);
  expect_round_trip(files, b);
  EXPECT_LT(a.size() * 3, b.size());
}

TEST(Encoder, StoresWhatDoesNotCompressAndCompressesTheRest) {
  std::vector<EntryResult> results;
  std::vector<Input> files = {
      {"noise.bin", random_bytes(50000, 11)}, {"readme.txt", text_bytes(50000, 12)}, {"empty", ""}};
  std::string archive = encode(files, EncoderOptions{}, &results);
  expect_round_trip(files, archive);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].method, ace::kMethodStored);
  EXPECT_EQ(results[0].packed, 50000u);
  EXPECT_EQ(results[1].method, ace::kMethodLz77);
  EXPECT_LT(results[1].packed, 50000u / 3);
  EXPECT_EQ(results[2].method, ace::kMethodStored);
  EXPECT_EQ(results[2].crc, ace::kCrcStart);
}

TEST(Encoder, StoreOnlyKeepsEveryByte) {
  std::vector<EntryResult> results;
  EncoderOptions options;
  options.store_only = true;
  std::vector<Input> files = {{"a", text_bytes(10000, 13)}, {"b", std::string(5000, 'z')}};
  std::string archive = encode(files, options, &results);
  expect_round_trip(files, archive);
  for (const EntryResult& r : results) EXPECT_EQ(r.method, ace::kMethodStored);
}

TEST(Encoder, SmallDictionaryForASmallerDecoder) {
  // The decoder allocates only 4 KiB; an archive made for 2^12 bytes still decodes.
  EncoderOptions options;
  options.dictionary_bits = 12;
  options.level = CompressionLevel::best;
  std::vector<Input> files = {{"a", text_bytes(200000, 14)}, {"b", text_bytes(100000, 15)}};
  expect_round_trip(files, encode(files, options), 12);
}

TEST(Encoder, HeadersCarryTheEntryFields) {
  std::string out;
  EncoderOptions options;
  options.solid = true;
  AceEncoder enc(
      [&out](const std::uint8_t* p, std::size_t n) {
        out.append(reinterpret_cast<const char*>(p), n);
        return true;
      },
      options);
  ASSERT_TRUE(enc.add_directory({"docs", 0x12345678, 0}));
  std::string text = text_bytes(5000, 16);
  ASSERT_TRUE(enc.add_buffer({"docs\\read me.txt", 0x5A2B1234, 0x21},
                             {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
  ASSERT_TRUE(enc.finish());

  MemorySource source(out);
  ExtractionControl control;
  AceReader reader(control);
  reader.open(&source, 0, out.size());
  ASSERT_TRUE(reader.locate());
  EXPECT_TRUE(reader.info().solid);
  EXPECT_EQ(reader.info().volume, 0);
  const ArchiveHeader& archive_header = reader.header();
  ASSERT_TRUE(reader.read_header(true));
  EXPECT_EQ(archive_header.type, ace::kTypeFile);
  EXPECT_EQ(archive_header.name_bytes(), "docs");
  EXPECT_EQ(archive_header.file.attributes, ace::kAttrDirectory);
  EXPECT_EQ(archive_header.file.time, 0x12345678u);
  EXPECT_EQ(archive_header.file.original_size, 0u);
  EXPECT_EQ(archive_header.file.crc, ace::kCrcStart);
  ASSERT_TRUE(reader.read_header(true));
  EXPECT_EQ(archive_header.name_bytes(), "docs\\read me.txt");
  EXPECT_EQ(archive_header.file.attributes, 0x21u);
  EXPECT_EQ(archive_header.file.time, 0x5A2B1234u);
  EXPECT_EQ(archive_header.file.original_size, 5000u);
  EXPECT_EQ(archive_header.file.crc, ace::archive_crc(ace::kCrcStart, text.data(), text.size()));
  EXPECT_EQ(archive_header.file.method, ace::kMethodLz77);
  EXPECT_EQ(ace::dict_bits_of_parameter(archive_header.file.parameter), 20u);
  EXPECT_FALSE(reader.read_header(true));
}

TEST(Encoder, EmptyArchiveIsAMainHeaderOnly) {
  std::string archive = encode({}, EncoderOptions{});
  EXPECT_EQ(archive.size(), ace::kMainFixedSize);
  test::Decoded d = test::decode_archive(archive);
  EXPECT_TRUE(d.located);
  EXPECT_TRUE(d.names.empty());
}

TEST(Encoder, FilesFromDiskAndAWriteFailure) {
  char path[] = "/tmp/pmsfx-encoder-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::string text = text_bytes(70000, 17);
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);

  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    AceEncoder enc(out, EncoderOptions{});
    EntryMeta meta;
    std::string error;
    ASSERT_TRUE(host_entry_meta(path, "data.txt", meta, error)) << error;
    EXPECT_EQ(meta.attributes & ace::kAttrDirectory, 0u);
    ASSERT_TRUE(enc.add_file(meta, path)) << enc.error();
    EXPECT_FALSE(enc.add_file(meta, "/nonexistent/file")) << "a missing file fails";
    EXPECT_NE(enc.error().find("/nonexistent/file"), std::string::npos);
  }
  std::string archive(static_cast<std::size_t>(std::ftell(out)), '\0');
  std::rewind(out);
  ASSERT_EQ(std::fread(archive.data(), 1, archive.size(), out), archive.size());
  std::fclose(out);
  std::remove(path);
  expect_round_trip({{"data.txt", text}}, archive);

  AceEncoder failing([](const std::uint8_t*, std::size_t) { return false; }, EncoderOptions{});
  EXPECT_FALSE(failing.add_buffer({"x", 0, 0x20}, {}));
  EXPECT_EQ(failing.error(), "write error");
}

}  // namespace
}  // namespace pmsfx

namespace pmsfx {
namespace {

using test::encode;
using test::expect_round_trip;
using test::Input;
using test::random_bytes;
using test::text_bytes;

// Copies of earlier bytes exactly at the distances where the length base changes (d = 255
// and 256, 8191 and 8192 for new distances), with short lengths, so both sides of every
// base rule are taken; then random mixes of tiny alphabets, runs and repeats.
TEST(EncoderEdges, DistancesAtTheBaseBoundaries) {
  std::mt19937 rng(21);
  for (std::size_t back : {1u, 2u, 3u, 255u, 256u, 257u, 8191u, 8192u, 8193u, 65536u, 1048575u}) {
    for (std::size_t len : {2u, 3u, 4u, 5u, 258u, 259u, 260u}) {
      SCOPED_TRACE("back " + std::to_string(back) + ", length " + std::to_string(len));
      std::string s = random_bytes(back + len + 64, static_cast<unsigned>(back * 7 + len));
      for (int copy = 0; copy < 3; ++copy) {
        std::size_t at = s.size();
        s.resize(at + len);
        for (std::size_t i = 0; i < len; ++i) s[at + i] = s[at + i - back];
        s += random_bytes(3, static_cast<unsigned>(rng()));
      }
      std::vector<Input> in = {{"edge", s}};
      for (CompressionLevel level :
           {CompressionLevel::fast, CompressionLevel::normal, CompressionLevel::best}) {
        // normal is tried where the length bases change (the near copies); the far inputs
        // are the large, slow ones, and fast and best cover them.
        if (level == CompressionLevel::normal && back > 8193) continue;
        EncoderOptions options;
        options.level = level;
        expect_round_trip(in, encode(in, options));
      }
    }
  }
}

// The optimal parse (normal over hash chains, best over the tree) near an entry's end, where
// fewer bytes follow than a match may take: the best level's tree keeps nodes made there and
// the next entries' walks pass through them, and its second pass runs where the data changes
// kind; the normal level's long matches end the parser's chunks early. Entries overlap a
// text by half (every one repeats the end of the one before), some with random bytes or a
// run behind, in one archive, solid and not; one stored in the middle puts its bytes into
// the tables without a parse.
TEST(EncoderEdges, OptimalParseAcrossEntryEndsAndChangesOfKind) {
  const std::string text = text_bytes(300000, 31);
  std::mt19937 rng(32);
  std::vector<Input> in;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t len = 1 + rng() % 6000;
    std::string body = text.substr(at, len);
    if (in.size() % 7 == 3) body += random_bytes(5000, static_cast<unsigned>(in.size()));
    if (in.size() % 11 == 5) body += std::string(700, 'z');
    in.push_back({"part" + std::to_string(in.size()), body});
    at += len / 2 + 1;
  }
  in.insert(in.begin() + 40, Input{"noise", random_bytes(200000, 33)});
  for (int round = 0; round < 4; ++round) {
    const bool solid = round % 2 == 0;
    const CompressionLevel level = round < 2 ? CompressionLevel::best : CompressionLevel::normal;
    SCOPED_TRACE(std::string(compression_level_name(level)) + (solid ? ", solid" : ", separate"));
    EncoderOptions options;
    options.level = level;
    options.solid = solid;
    std::vector<EntryResult> results;
    const std::string archive = encode(in, options, &results);
    expect_round_trip(in, archive);
    EXPECT_EQ(results[40].method, 0) << "the random entry is stored";
  }
}

TEST(EncoderEdges, RandomMixtures) {
  std::mt19937 rng(22);
  for (int round = 0; round < 150; ++round) {
    std::string s;
    std::size_t target = rng() % 6000;
    while (s.size() < target) {
      switch (rng() % 5) {
        case 0:
          s += std::string(rng() % 300 + 1, static_cast<char>(rng() % 3));
          break;
        case 1:
          for (int i = rng() % 50; i > 0; --i) s += static_cast<char>('a' + rng() % 2);
          break;
        case 2:
          s += random_bytes(rng() % 40, static_cast<unsigned>(rng()));
          break;
        default:
          if (!s.empty()) {
            std::size_t back = rng() % s.size() + 1, len = rng() % 300 + 2;
            for (std::size_t i = 0; i < len; ++i) s += s[s.size() - back];
          }
      }
    }
    std::vector<Input> in = {{"mix" + std::to_string(round), s},
                             {"again", s.substr(0, s.size() / 2)}};
    EncoderOptions options;
    options.level = static_cast<CompressionLevel>(round % 3);
    options.solid = round % 2 == 0;
    expect_round_trip(in, encode(in, options));
  }
}

}  // namespace
}  // namespace pmsfx
