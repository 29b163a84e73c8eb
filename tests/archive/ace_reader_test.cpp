// Finding the main header, reading headers, comments and damaged archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ace_test_util.h"
#include "message_capture.h"

namespace pmsfx::test {
namespace {

using namespace ace;

// The second entry's 3000 bytes exceed the default capacity of 2048 that decode_archive hands to
// walk_entries, so its contents cannot pass through in one buffer of that size.
std::string sample_archive(std::uint16_t main_flags = 0) {
  return main_header(main_flags) + file_header(stored_entry("readme.txt", "Hello, world\r\n")) +
         file_header(stored_entry("dir\\data.bin", std::string(3000, '\x7f')));
}

TEST(ArchiveCrc, MatchesTheKnownValues) {
  // The expected value is the usual CRC-32 check value 0xCBF43926 with its bits inverted, because
  // archive_crc leaves out the final inversion. That lets a result be passed back in as the start
  // of the next piece. header_crc gives the low 16 bits, here 0xC6D9.
  EXPECT_EQ(archive_crc(kCrcStart, "123456789", 9), 0x340BC6D9u);
  EXPECT_EQ(header_crc("123456789", 9), 0xC6D9u);
  EXPECT_EQ(archive_crc(kCrcStart, nullptr, 0), 0xFFFFFFFFu);
  // Piecewise and at once agree (the eight-byte steps and the byte steps).
  std::string text(1000, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7 + 3);
  std::uint32_t crc = kCrcStart;
  // Pieces of 13 bytes make each full call take one eight-byte step and five single ones. 1000 is
  // 76 * 13 + 12, so std::min shortens the last piece to 12 bytes.
  for (std::size_t i = 0; i < text.size(); i += 13)
    crc = archive_crc(crc, text.data() + i, std::min<std::size_t>(13, text.size() - i));
  EXPECT_EQ(crc, archive_crc(kCrcStart, text.data(), text.size()));
}

TEST(ArchiveCrc, LongRunsGiveTheBytewiseValue) {
  // The byte-at-a-time definition against every path of archive_crc (folded 64-byte runs,
  // 16- and 8-byte steps, single bytes).
  std::mt19937 rng(9);
  std::string bytes(70000, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  // The lengths sit on both sides of the 64-byte run: none, just below, exact, just above, then
  // one and two runs. 4097 is 64 runs and one byte over.
  for (std::size_t n : {0u, 1u, 63u, 64u, 65u, 127u, 128u, 200u, 4097u, 70000u}) {
    std::uint32_t slow = kCrcStart;
    for (std::size_t i = 0; i < n; ++i)
      slow = (slow >> 8) ^ kCrcTables.t[0][(slow ^ static_cast<std::uint8_t>(bytes[i])) & 0xFF];
    EXPECT_EQ(archive_crc(kCrcStart, bytes.data(), n), slow) << n;
  }
}

struct LocateCase {
  const char* what;
  std::string prefix;
  bool found;
};

TEST(LocateArchive, FindsTheMainHeaderBehindWhatPrecedesIt) {
  std::string stray = "xx**ACE**yy";
  // A stray signature whose would-be flags announce a data area.
  std::string stray_with_size =
      std::string("\x01\x00\x05\x01\x01", 5) + "**ACE**" + std::string(20, 'z');
  // In main_header the signature follows 7 bytes: CRC, size, type and flags. A prefix of 1020 - 7
  // therefore puts it at offsets 1020 to 1026, across 1024, and the next case puts it at 2046 to
  // 2052, across 2048. The 65536 - 40 case ends the signature at 65509, still inside the limit.
  const LocateCase cases[] = {
      {"at the window start", "", true},
      {"stray signature first", std::string(100, '.') + stray + std::string(50, '.'), true},
      {"stray with a data size", stray_with_size + std::string(10, '.'), true},
      {"across the first 1024-byte boundary", std::string(1020 - 7, '.'), true},
      {"across a later boundary", std::string(1024 + 512 + 510 - 7, '.'), true},
      {"just inside 64 KiB", std::string(65536 - 40, '.'), true},
      {"beyond 64 KiB", std::string(65536 + 100, '.'), false},
  };
  for (const LocateCase& c : cases) {
    MessageCapture capture;
    Decoded d = decode_archive(c.prefix + sample_archive());
    EXPECT_EQ(d.located, c.found) << c.what;
    if (c.found) {
      // ASSERT stops the test before names[1] could be read from a shorter list.
      ASSERT_EQ(d.contents.size(), 2u) << c.what;
      EXPECT_EQ(d.names[1], "dir\\data.bin");
      EXPECT_EQ(d.contents[1], std::string(3000, '\x7f')) << c.what;
      EXPECT_TRUE(capture.boxes.empty()) << c.what;
    } else {
      ASSERT_EQ(capture.boxes.size(), 1u) << c.what;
      EXPECT_EQ(capture.boxes[0], "\nInvalid archive file: installer\n");
    }
  }
}

TEST(LocateArchive, RecordsTheArchiveInfo) {
  MessageCapture capture;
  std::string bytes = main_header(kHdrSolid | kHdrMultiVolume, 3);
  MemorySource source(bytes);
  ExtractionControl control;
  AceReader reader(control);
  reader.open(&source, 0, bytes.size());
  ASSERT_TRUE(reader.locate());
  EXPECT_TRUE(reader.info().solid);
  EXPECT_TRUE(reader.info().multi_volume);
  EXPECT_EQ(reader.info().volume, 3);
  EXPECT_EQ(reader.info().time, 0x5A2B1234u);
  // The main header is the whole archive here, so locate() must leave the window exactly behind
  // it.
  EXPECT_EQ(reader.window().offset(), bytes.size());
  EXPECT_FALSE(reader.read_header(true));  // the normal end
  // read_header() has just returned false, and this check pins down that stopping exactly at the
  // window's end does not count as a cut-off header.
  EXPECT_FALSE(reader.header_cut_short());
}

TEST(LocateArchive, ReadsOnlyInsideItsWindow) {
  MessageCapture capture;
  std::string archive = sample_archive();
  // The window starts after some bytes and ends before a trailing archive of other entries.
  std::string bytes =
      std::string(333, 'p') + archive + main_header() + file_header(stored_entry("outside", "no"));
  MemorySource source(bytes);
  ExtractionControl control;
  AceReader reader(control);
  reader.open(&source, 333, archive.size());
  ASSERT_TRUE(reader.locate());
  // The loop never reads entry data, so read_header() itself has to step over each data area to
  // reach the next header. Running past the window's length could bring in "outside" as a third
  // file.
  int files = 0;
  while (reader.read_header(true)) files += reader.header().type == kTypeFile;
  EXPECT_EQ(files, 2);
}

TEST(ReadHeader, SkipsUnknownHeadersWithTheirDataArea) {
  MessageCapture capture;
  std::string body;
  body.push_back(5);  // e.g. a recovery record
  // The 32-bit size must come straight after the flags, where file_header also puts it. The 777
  // bytes it announces lie behind the block and are not part of the header's CRC.
  put16(body, kHdrHasDataSize);
  put32(body, 777);
  std::string archive = main_header() + header_block(body) + std::string(777, '\x55') +
                        file_header(stored_entry("after", "ok"));
  Decoded d = decode_archive(archive);
  ASSERT_EQ(d.names.size(), 1u);
  EXPECT_EQ(d.names[0], "after");
  EXPECT_EQ(d.contents[0], "ok");
}

TEST(ReadHeader, KeepsTheFirst2040BodyBytesOfALongHeader) {
  MessageCapture capture;
  std::string name(3000, 'n');
  Decoded d = decode_archive(main_header() + file_header(stored_entry(name, "long")) +
                             file_header(stored_entry("b", "x")));
  ASSERT_EQ(d.names.size(), 2u);
  // file_header writes 31 body bytes before the name, so 2040 - 31 = 2009 characters of the name
  // survive.
  EXPECT_EQ(d.names[0],
            std::string(kHeaderBufferSize - (kFileNameOffset - kHeaderBodyOffset), 'n'));
  // The data is found only if the header's full length is skipped, not just the part that was
  // kept. The header CRC also covers the full body.
  EXPECT_EQ(d.contents[0], "long");
  EXPECT_EQ(d.contents[1], "x");
}

TEST(ReadHeader, BrokenHeaderCrcEndsTheArchiveQuietly) {
  MessageCapture capture;
  FileEntry bad = stored_entry("bad", "x");
  // Only the stored CRC is wrong; size and fields stay consistent, so the CRC check alone must
  // stop the reading before the intact "later" entry.
  bad.crc_override = 0x1234;
  Decoded d = decode_archive(main_header() + file_header(stored_entry("good", "g")) +
                             file_header(bad) + file_header(stored_entry("later", "l")));
  EXPECT_EQ(d.names, std::vector<std::string>{"good"});
  EXPECT_TRUE(capture.boxes.empty());
  EXPECT_NE(std::find(MessageCapture::diagnostics().begin(), MessageCapture::diagnostics().end(),
                      "\nError: archive is broken\n"),
            MessageCapture::diagnostics().end());
}

TEST(Comments, MainAndFileCommentsReachOnlyTheDiagnosticSink) {
  MessageCapture capture;
  // A comment stream is a length, one code-length set and the symbols, without the block count and
  // second set that start_flat_block writes for entry data.
  auto comment = [](const std::string& text) {
    BitWriter w;
    w.put(static_cast<std::uint32_t>(text.size()), kCommentLengthBits);
    Code c = put_length_set(w, flat_main_lengths());
    for (char ch : text) c.put(w, static_cast<unsigned char>(ch));
    return w.finish();
  };
  FileEntry e = stored_entry("f", "data");
  e.comment = comment("file note");
  Decoded d = decode_archive(main_header(0, 0, comment("archive note")) + file_header(e));
  ASSERT_EQ(d.contents.size(), 1u);
  EXPECT_EQ(d.contents[0], "data");
  EXPECT_TRUE(capture.boxes.empty());
  const auto& texts = MessageCapture::diagnostics();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Main comment:\narchive note\n"), texts.end());

  // The comment decoder's copies: after "abcab" the pair "ab" was last followed by "c" at 2,
  // so a copy of 4 continues "cabc".
  BitWriter w;
  w.put(9, kCommentLengthBits);
  Code c = put_length_set(w, flat_main_lengths());
  for (char ch : std::string("abcab")) c.put(w, static_cast<unsigned char>(ch));
  // The copy starts at position 2 and its fourth byte comes from position 5, which the copy itself
  // has just written, so it must run byte by byte. The announced length 9 is five literals plus
  // these four.
  c.put(w, kCommentCopyBias + 4);
  std::string stream = w.finish();
  EXPECT_EQ(
      decode_comment(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size(), 100),
      "abcabcabc");
  // With a limit of 4 three characters come out: the text is cut to one less than the limit.
  EXPECT_EQ(decode_comment(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size(), 4),
            "abc");
}

TEST(Damage, TruncationNeverCrashesAndNeverPassesAsIntact) {
  MessageCapture capture;
  std::mt19937 rng(3);
  // A compressed entry too, so truncation hits the bit reader.
  BitWriter w;
  BlockWriter b = start_flat_block(w, 300);
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    char ch = static_cast<char>('a' + rng() % 5);
    b.literal(static_cast<unsigned char>(ch));
    expected.push_back(ch);
  }
  std::string archive = sample_archive() + file_header(lz_entry("z", w.finish(), expected));
  // The uncut archive has to decode fully first, or the loop below would prove nothing.
  Decoded whole = decode_archive(archive);
  ASSERT_EQ(whole.contents.size(), 3u);
  ASSERT_TRUE(whole.crc_ok[2]);
  for (std::size_t cut = 0; cut < archive.size(); cut += 7) {
    Decoded d = decode_archive(archive.substr(0, cut));
    // The size test is needed because std::all_of is true for an empty list. Fewer than three
    // entries with good CRCs are allowed, since a cut can fall behind a complete entry.
    bool all_intact = d.contents.size() == 3 &&
                      std::all_of(d.crc_ok.begin(), d.crc_ok.end(), [](bool ok) { return ok; });
    EXPECT_FALSE(all_intact) << cut;
  }
}

TEST(Damage, FlippedBitsNeverCrash) {
  MessageCapture capture;
  std::mt19937 rng(5);
  BitWriter w;
  BlockWriter b = start_flat_block(w, 400);
  for (int i = 0; i < 400; ++i) {
    // The first match comes at i = 12, after twelve literals, and reaches at most 10 bytes back,
    // so the undamaged stream copies only bytes this entry has written.
    if (i > 10 && i % 4 == 0)
      b.match(static_cast<std::uint32_t>(rng() % 10), 20);
    else
      b.literal('a' + rng() % 26);
  }
  FileEntry e = lz_entry("z", w.finish(), "");
  // The block gives 303 literals and 97 matches of 20, or 2243 bytes, so a size of 5000 makes the
  // decoder go on past it even without damage. The CRC is that of an empty text and is not checked
  // here.
  e.original_size = 5000;
  e.parameter = 0;  // a 1 KiB dictionary keeps the many runs quick
  std::string archive = sample_archive(kHdrSolid) + file_header(e);
  // Steps of 3 bits reach every byte at least twice and, as 3 and 8 share no factor, go through
  // all eight bit positions in turn.
  for (std::size_t bit = 0; bit < archive.size() * 8; bit += 3) {
    std::string damaged = archive;
    damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << (bit % 8)));
    // The limit of 1 MiB caps what the sink is set to keep if a damaged header claims a huge size,
    // and the 10 dictionary bits match parameter 0.
    Decoded d = decode_archive(damaged, 2048, 1 << 20, 10);
    EXPECT_LE(d.contents.size(), 3u);
  }
}

}  // namespace
}  // namespace pmsfx::test
