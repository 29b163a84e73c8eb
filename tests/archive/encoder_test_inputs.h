// Inputs for the encoder's tests and the round trip that checks an archive of them: made
// with the encoder, read back through the reader and decoder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ace_test_util.h"
#include "archive/ace_encoder.h"

namespace pmsfx::test {

struct Input {
  std::string name;
  std::string bytes;
  bool directory = false;
};

// A level, solid or not: what the encoder's parameterised tests run through.
struct Case {
  CompressionLevel level;
  bool solid;
};

inline auto every_level_case() {
  return ::testing::Values(Case{CompressionLevel::fast, true}, Case{CompressionLevel::normal, true},
                           Case{CompressionLevel::best, true}, Case{CompressionLevel::fast, false},
                           Case{CompressionLevel::normal, false},
                           Case{CompressionLevel::best, false});
}

inline std::string level_case_name(const ::testing::TestParamInfo<Case>& info) {
  return std::string(compression_level_name(info.param.level)) +
         (info.param.solid ? "_solid" : "_separate");
}

inline std::string random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

// Words drawn with a skewed distribution: compressible, with matches at every distance.
inline std::string text_bytes(std::size_t n, unsigned seed) {
  static const char* words[] = {"the ",   "installer ", "package ",    "of ",        "Workplace ",
                                "Shell ", "and ",       "CONFIG.SYS ", "directory ", "archive ",
                                "file, ", "REXX ",      "page ",       "to ",        "a ",
                                "is ",    "\r\n",       "in ",         "OS/2 "};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) {
    unsigned r = rng() % 1000;
    unsigned i = (r * r / 1000) * (sizeof words / sizeof *words) / 1000;
    s += words[i];
    if (rng() % 17 == 0) s += std::to_string(rng() % 10000);
  }
  s.resize(n);
  return s;
}

// The entries as one archive; results, when given, receives what each became in order. What
// the encoder counts is checked against what it wrote.
inline std::string encode(const std::vector<Input>& entries, const EncoderOptions& options,
                          std::vector<EntryResult>* results = nullptr) {
  std::string out;
  AceEncoder enc(
      [&out](const std::uint8_t* p, std::size_t n) {
        out.append(reinterpret_cast<const char*>(p), n);
        return true;
      },
      options);
  if (results) enc.set_entry_written([results](const EntryResult& r) { results->push_back(r); });
  for (const Input& in : entries) {
    EntryMeta meta{in.name, 0x5A2B1234, 0x20};
    EXPECT_TRUE(in.directory
                    ? enc.add_directory(meta)
                    : enc.add_buffer(meta, {reinterpret_cast<const std::uint8_t*>(in.bytes.data()),
                                            in.bytes.size()}))
        << enc.error();
  }
  EXPECT_TRUE(enc.finish()) << enc.error();
  EXPECT_EQ(enc.bytes_written(), out.size());
  EXPECT_EQ(enc.entry_count(), entries.size());
  if (!entries.empty()) {
    EXPECT_EQ(enc.last_entry().name, entries.back().name);
  }
  return out;
}

inline void expect_round_trip(const std::vector<Input>& entries, const std::string& archive,
                              unsigned dictionary_bits = 20) {
  test::Decoded d = test::decode_archive(archive, 2048, SIZE_MAX, dictionary_bits);
  ASSERT_TRUE(d.located);
  EXPECT_EQ(d.status, 0);
  ASSERT_EQ(d.names.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(d.names[i], entries[i].name);
    EXPECT_TRUE(d.contents[i] == entries[i].bytes)
        << entries[i].name << ": " << d.contents[i].size() << " bytes decoded of "
        << entries[i].bytes.size();
    EXPECT_TRUE(d.crc_ok[i]) << entries[i].name;
  }
}

}  // namespace pmsfx::test
