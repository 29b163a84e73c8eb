// Huffman codes for the encoder: code lengths limited to a maximum, the codes the decoder's
// sort gives to them, and the code-length set that transmits them.
#pragma once

#include <cstdint>

#include "archive/ace_encode_bits.h"

namespace pmsfx::ace_encode {

// Optimal code lengths of at most max_length bits for the symbols 0..n-1 (package-merge).
// Symbols with frequency 0 get length 0; a single used symbol gets length 1.
void limited_code_lengths(const std::uint32_t* freq, unsigned n, unsigned max_length,
                          std::uint8_t* lengths);

// One alphabet's code as the decoder will see it.
struct HuffmanCode {
  std::uint8_t lengths[283] = {};       // transmitted lengths
  std::uint16_t codes[283] = {};        // code bits, most significant first
  std::uint8_t code_lengths[283] = {};  // bits the decoder consumes per symbol
  unsigned symbols = 0;                 // alphabet size

  // Builds the code of an alphabet of n symbols from frequencies.
  void build(const std::uint32_t* freq, unsigned n);
  // Like build, but with the lengths that make codes and code-length set together the
  // smallest among a few candidates (longest code limited further, counts evened out).
  // Without every_limit, fewer candidates: the longest code is shortened only while that
  // saves (closer to the best, at about half the work).
  void build_smallest(const std::uint32_t* freq, unsigned n, bool every_limit = true);
  void put(BitWriter& out, unsigned symbol) const { out.put(codes[symbol], code_lengths[symbol]); }
};

// Writes the code-length set of code (alphabet with highest index max_index): the highest
// coded index, offset and zero-run symbol, the code-length code and the coded lengths,
// choosing the offset that makes the set smallest.
void write_code_length_set(BitWriter& out, const HuffmanCode& code, unsigned max_index);

// Bits write_code_length_set would write.
unsigned code_length_set_bits(const HuffmanCode& code, unsigned max_index);

}  // namespace pmsfx::ace_encode
