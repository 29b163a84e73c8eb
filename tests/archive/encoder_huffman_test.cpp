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

}  // namespace
}  // namespace pmsfx::ace_encode
