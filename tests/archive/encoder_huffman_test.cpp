// The encoder's code lengths: limited to the table width and complete, so the decoder's
// table is filled exactly.
#include <gtest/gtest.h>

#include <vector>

#include "archive/ace_encode_huffman.h"
#include "archive/ace_format.h"

namespace pmsfx::ace_encode {
namespace {

double kraft_sum(const std::vector<std::uint8_t>& lengths) {
  double sum = 0;
  for (std::uint8_t l : lengths)
    if (l) sum += 1.0 / static_cast<double>(1u << l);
  return sum;
}

struct FreqCase {
  const char* name;
  std::vector<std::uint32_t> freq;
  unsigned max_length;
};

std::vector<FreqCase> cases() {
  std::vector<FreqCase> v;
  std::vector<std::uint32_t> fib(283);
  std::uint32_t a = 1, b = 1;
  for (auto& f : fib) {
    f = a;
    std::uint32_t c = a + b;
    a = b;
    b = c > 100000000 ? 100000000 : c;
  }
  v.push_back({"fibonacci frequencies need more than 11 bits unlimited", fib, 11});
  v.push_back({"uniform 283", std::vector<std::uint32_t>(283, 5), 11});
  std::vector<std::uint32_t> sparse(256, 0);
  sparse[3] = 1000;
  sparse[200] = 1;
  sparse[255] = 1;
  v.push_back({"three symbols", sparse, 11});
  std::vector<std::uint32_t> cl(16);
  for (unsigned i = 0; i < 16; ++i) cl[i] = 1u << i;
  v.push_back({"code-length code limited to 7", cl, 7});
  return v;
}

TEST(EncoderHuffman, LengthsAreLimitedAndComplete) {
  for (const FreqCase& c : cases()) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> lengths(c.freq.size());
    limited_code_lengths(c.freq.data(), static_cast<unsigned>(c.freq.size()), c.max_length,
                         lengths.data());
    for (std::size_t s = 0; s < lengths.size(); ++s) {
      EXPECT_LE(lengths[s], c.max_length);
      EXPECT_EQ(lengths[s] == 0, c.freq[s] == 0) << "symbol " << s;
    }
    EXPECT_DOUBLE_EQ(kraft_sum(lengths), 1.0);
  }
}

TEST(EncoderHuffman, OneUsedSymbolGetsOneBit) {
  std::uint32_t freq[ace::kLengthSymbols] = {};
  freq[17] = 9;
  HuffmanCode code;
  code.build(freq, ace::kLengthSymbols);
  EXPECT_EQ(code.lengths[17], 1);
  EXPECT_EQ(code.code_lengths[17], 1);
  EXPECT_EQ(code.codes[17], 0);
}

TEST(EncoderHuffman, CodesArePrefixFreeInTheDecodersOrder) {
  std::uint32_t freq[ace::kMainSymbols];
  for (unsigned s = 0; s < ace::kMainSymbols; ++s)
    freq[s] = (s * 7919u) % 97 + (s % 3 == 0 ? 0 : 1);
  HuffmanCode code;
  code.build(freq, ace::kMainSymbols);
  // Every 11-bit table slot belongs to exactly one code.
  std::vector<int> owner(1u << ace::kTableBits, -1);
  for (unsigned s = 0; s < ace::kMainSymbols; ++s) {
    if (!code.code_lengths[s]) continue;
    unsigned span = 1u << (ace::kTableBits - code.code_lengths[s]);
    unsigned first = code.codes[s] * span;
    for (unsigned i = first; i < first + span; ++i) {
      EXPECT_EQ(owner[i], -1) << "slot " << i;
      owner[i] = static_cast<int>(s);
    }
  }
  for (int o : owner) EXPECT_NE(o, -1);
}

// The lengths chosen for the smallest block: every used symbol keeps a code within the
// table, the codes still fit the table (a symbol nobody uses may get a code too), and codes
// plus code-length set are never larger than the plain code's.
TEST(EncoderHuffman, SmallestCodesFitAndNeverCostMore) {
  for (const FreqCase& c : cases()) {
    if (c.max_length != ace::kMaxCodeLength) continue;
    SCOPED_TRACE(c.name);
    const unsigned n = static_cast<unsigned>(c.freq.size());
    HuffmanCode plain, smallest;
    plain.build(c.freq.data(), n);
    smallest.build_smallest(c.freq.data(), n);
    std::vector<std::uint8_t> lengths(smallest.lengths, smallest.lengths + n);
    std::uint64_t plain_bits = code_length_set_bits(plain, n - 1);
    std::uint64_t smallest_bits = code_length_set_bits(smallest, n - 1);
    for (unsigned s = 0; s < n; ++s) {
      EXPECT_LE(lengths[s], ace::kMaxCodeLength);
      if (c.freq[s]) {
        EXPECT_NE(smallest.code_lengths[s], 0) << "symbol " << s;
      }
      plain_bits += std::uint64_t{c.freq[s]} * plain.lengths[s];
      smallest_bits += std::uint64_t{c.freq[s]} * smallest.lengths[s];
    }
    EXPECT_LE(kraft_sum(lengths), 1.0);
    EXPECT_LE(smallest_bits, plain_bits);
  }
}

// A small block of text-like counts (a few frequent letters, many rare ones, runs of unused
// symbols): there the set is a large part of the block and choosing for both pays.
TEST(EncoderHuffman, SmallestCodesSaveOnASmallBlock) {
  std::uint32_t freq[ace::kMainSymbols] = {};
  for (unsigned s = 'a'; s <= 'z'; ++s) freq[s] = 3 + (s % 5);
  freq[' '] = 40;
  freq['e'] = 30;
  freq['\n'] = 6;
  for (unsigned s = 'A'; s <= 'Z'; s += 3) freq[s] = 1;
  freq[ace::kClassFirst + 9] = 2;
  freq[ace::kClassFirst + 12] = 1;
  freq[ace::kRepeatFirst] = 3;
  HuffmanCode plain, smallest;
  plain.build(freq, ace::kMainSymbols);
  smallest.build_smallest(freq, ace::kMainSymbols);
  auto total = [&](const HuffmanCode& code) {
    std::uint64_t bits = code_length_set_bits(code, ace::kMainMaxIndex);
    for (unsigned s = 0; s < ace::kMainSymbols; ++s)
      bits += std::uint64_t{freq[s]} * code.lengths[s];
    return bits;
  };
  EXPECT_LT(total(smallest), total(plain));
}

}  // namespace
}  // namespace pmsfx::ace_encode
