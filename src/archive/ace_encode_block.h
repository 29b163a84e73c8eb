// The encoder's Huffman stage: collects the LZ77 tokens of one block (at most 32767 main
// symbols), builds the block's two codes and writes code-length sets, count and symbols.
#pragma once

#include <vector>

#include "archive/ace_encode_bits.h"
#include "archive/ace_encode_huffman.h"
#include "archive/ace_encode_lz.h"

namespace pmsfx::ace_encode {

class BlockWriter : public LzEncoder::TokenSink {
 public:
  // prices is updated after every block, so the parser weighs its choices with the codes
  // the data has been getting; it outlives the writer (it carries over between entries).
  // With smallest_codes, each block's code lengths are chosen for the fewest bits of codes
  // and code-length sets together, not only of the codes.
  BlockWriter(BitWriter& out, Prices& prices, bool smallest_codes = false);

  void token(const Token& t) override {
    tokens_.push_back(t);
    if (tokens_.size() == ace::kMaxBlockSymbols) write_block();
  }
  const Prices& prices() const override { return prices_; }
  // Writes the last, partial block.
  void finish();

 private:
  void write_block();
  // Writes tokens [first, last) as one block, or as two when the halves' own codes save more
  // than the second block's code-length sets cost.
  void write_range(std::size_t first, std::size_t last, int depth);
  // The same where the codes are chosen for the smallest block: split where the parts'
  // codes as written cost less than the whole's.
  void write_range_priced(std::size_t first, std::size_t last, int depth);
  void emit(std::size_t first, std::size_t last);

  BitWriter& out_;
  Prices& prices_;
  bool smallest_codes_;
  std::vector<Token> tokens_;
  HuffmanCode main_;
  HuffmanCode length_;
};

}  // namespace pmsfx::ace_encode
