// Segments encoded on several threads: the archive is the same byte for byte for any number
// of threads, and entries read into a segment still fail add_entry with their own errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "archive/ace_encode_threads.h"
#include "archive/ace_encoder.h"
#include "encoder_test_inputs.h"

namespace pmsfx {
namespace {

using test::encode;
using test::expect_round_trip;
using test::Input;
using test::random_bytes;
using test::text_bytes;

// Small thresholds, so that a small tree has many segments and a large entry (and the
// test stays quick under the thread sanitizer).
constexpr std::size_t kSegment = 4u << 10;
constexpr std::uint64_t kLarge = 7u << 10;
constexpr unsigned kDictBits = 13;

EncoderOptions small_options(CompressionLevel level, bool solid, unsigned threads) {
  EncoderOptions options;
  options.level = level;
  options.solid = solid;
  options.threads = threads;
  options.segment_bytes = kSegment;
  options.large_entry_bytes = kLarge;
  options.dictionary_bits = kDictBits;
  return options;
}

// Entries on both sides of the segment size, an empty one, a stored one (random bytes), one
// over the large-entry size between segments, and small ones that repeat the entry before
// them, which lies in the segment before theirs: their matches reach into the prime.
std::vector<Input> tree() {
  const std::string text = text_bytes(10000, 41);
  std::vector<Input> v;
  v.push_back({"docs", "", true});
  v.push_back({"docs\\a.txt", text.substr(0, 3400)});
  v.push_back({"docs\\b.txt", text.substr(2500, 1500)});  // would cross the first segment's end
  v.push_back({"empty", ""});
  v.push_back({"noise.bin", random_bytes(1000, 42)});
  v.push_back({"large.dat", text_bytes(5000, 43) + text.substr(800, 3400)});
  v.push_back({"docs\\c.txt", text.substr(5000, 5000)});
  for (int i = 0; i < 6; ++i)
    v.push_back({"small\\f" + std::to_string(i),
                 text.substr(5000 + static_cast<std::size_t>(i) * 800, 600)});
  return v;
}
constexpr std::size_t kFirstSmall = 7;

struct Encoded {
  std::string archive;
  std::vector<EntryResult> results;
};

Encoded encode_tree(const std::vector<Input>& entries, const EncoderOptions& options) {
  Encoded e;
  e.archive = encode(entries, options, &e.results);
  return e;
}

using test::Case;

class EncoderThreads : public ::testing::TestWithParam<Case> {};

TEST_P(EncoderThreads, SameArchiveForAnyNumberOfThreads) {
  const std::vector<Input> in = tree();
  const Encoded one = encode_tree(in, small_options(GetParam().level, GetParam().solid, 1));
  expect_round_trip(in, one.archive, kDictBits);
  ASSERT_EQ(one.results.size(), in.size());
  for (std::size_t i = 0; i < in.size(); ++i) EXPECT_EQ(one.results[i].name, in[i].name);
  EXPECT_TRUE(one.results[0].directory);
  EXPECT_EQ(one.results[4].method, ace::kMethodStored) << "random bytes do not pay";
  EXPECT_EQ(one.results[5].method, ace::kMethodLz77) << "the large entry";
  if (GetParam().solid) {
    EXPECT_LT(one.results[kFirstSmall].packed * 5, one.results[kFirstSmall].size)
        << "the first entry of a segment finds the one before it in the prime";
  }
  for (unsigned threads : {2u, 4u, 7u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const Encoded many =
        encode_tree(in, small_options(GetParam().level, GetParam().solid, threads));
    EXPECT_TRUE(many.archive == one.archive);
    ASSERT_EQ(many.results.size(), one.results.size());
    for (std::size_t i = 0; i < in.size(); ++i)
      EXPECT_EQ(many.results[i].packed, one.results[i].packed) << in[i].name;
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, EncoderThreads, test::every_level_case(), test::level_case_name);

TEST(EncoderThreads, StoreOnlyIsTheSameForAnyNumberOfThreads) {
  const std::vector<Input> in = tree();
  EncoderOptions options = small_options(CompressionLevel::normal, true, 1);
  options.store_only = true;
  const Encoded one = encode_tree(in, options);
  expect_round_trip(in, one.archive, kDictBits);
  options.threads = 4;
  EXPECT_TRUE(encode_tree(in, options).archive == one.archive);
}

// Two encoders sharing three threads, on threads of their own, as the builder encodes
// packages side by side.
TEST(EncoderThreads, EncodersShareThreads) {
  const std::vector<Input> in = tree();
  const Encoded alone = encode_tree(in, small_options(CompressionLevel::normal, true, 1));
  auto pool = std::make_shared<EncodeThreads>(3);
  EncoderOptions shared = small_options(CompressionLevel::normal, true, 1);
  shared.pool = pool;
  Encoded a, b;
  std::thread first([&] { a = encode_tree(in, shared); });
  std::thread second([&] { b = encode_tree(in, shared); });
  first.join();
  second.join();
  EXPECT_TRUE(a.archive == alone.archive);
  EXPECT_TRUE(b.archive == alone.archive);
}

// A sink that fails part way, with segments still being encoded: the encoder stops with the
// write error and is destroyed without waiting on anything but its own threads.
TEST(EncoderThreads, AWriteFailureWithSegmentsInFlight) {
  std::size_t taken = 0;
  AceEncoder enc(
      [&taken](const std::uint8_t*, std::size_t n) {
        taken += n;
        return taken < 2000;
      },
      small_options(CompressionLevel::normal, true, 4));
  bool ok = true;
  for (const Input& in : tree()) {
    EntryMeta meta{in.name, 0, 0x20};
    ok = in.directory
             ? enc.add_directory(meta)
             : enc.add_buffer(
                   meta, {reinterpret_cast<const std::uint8_t*>(in.bytes.data()), in.bytes.size()});
    if (!ok) break;
  }
  if (ok) ok = enc.finish();
  EXPECT_FALSE(ok);
  EXPECT_EQ(enc.error(), "write error");
  EXPECT_LT(enc.entry_count(), tree().size());
}

// Delivers `good` bytes of text, then fails or delivers more than its size says.
class BadReader : public EntryReader {
 public:
  BadReader(std::uint64_t size, std::uint64_t good, bool grows)
      : size_(size), good_(good), grows_(grows) {}
  std::uint64_t size() const override { return size_; }
  long read(std::uint8_t* buffer, std::size_t n) override {
    if (at_ >= good_) {
      if (!grows_) return -1;
      if (at_ >= good_ + 100) return 0;
    }
    const std::size_t k = std::min<std::size_t>(n, 100);
    for (std::size_t i = 0; i < k; ++i) buffer[i] = static_cast<std::uint8_t>('a' + (at_ + i) % 7);
    at_ += k;
    return static_cast<long>(k);
  }
  bool rewind() override {
    at_ = 0;
    return true;
  }

 private:
  std::uint64_t size_, good_, at_ = 0;
  bool grows_;
};

TEST(EncoderThreads, EntryErrorsFailAddEntryAfterTheEntriesBefore) {
  struct Bad {
    std::uint64_t size;
    bool grows;
    const char* error;
  };
  for (const Bad& bad : {Bad{3000, false, "bad.txt: read error"},
                         Bad{3000, true, "bad.txt: changed while being read"},
                         Bad{kLarge + 1000, false, "bad.txt: read error"}}) {
    SCOPED_TRACE(bad.error);
    std::string out;
    AceEncoder enc(
        [&out](const std::uint8_t* p, std::size_t n) {
          out.append(reinterpret_cast<const char*>(p), n);
          return true;
        },
        small_options(CompressionLevel::normal, true, 4));
    const std::string text = text_bytes(2000, 44);  // still in the open segment
    ASSERT_TRUE(enc.add_buffer({"first.txt", 0, 0x20},
                               {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
    BadReader reader(bad.size, bad.grows ? bad.size : bad.size / 2, bad.grows);
    EXPECT_FALSE(enc.add_entry({"bad.txt", 0, 0x20}, reader));
    EXPECT_EQ(enc.error(), bad.error);
    EXPECT_FALSE(enc.finish());
    // What came before the refused entry was written, as when entries went out one by one.
    expect_round_trip({{"first.txt", text}}, out, kDictBits);
  }
}

}  // namespace
}  // namespace pmsfx
