#include "archive/ace_encode_block.h"

#include <algorithm>

namespace pmsfx::ace_encode {

namespace {
// Price of a symbol the block did not use: a little more than the longest code.
constexpr std::uint8_t kUnusedPrice = 12;
}  // namespace

BlockWriter::BlockWriter(BitWriter& out, Prices& prices) : out_(out), prices_(prices) {
  tokens_.reserve(ace::kMaxBlockSymbols);
}

void BlockWriter::finish() {
  if (!tokens_.empty()) write_block();
}

void BlockWriter::write_block() {
  std::uint32_t main_freq[ace::kMainSymbols] = {};
  std::uint32_t length_freq[ace::kLengthSymbols] = {};
  for (const Token& t : tokens_) {
    ++main_freq[t.main];
    if (t.main >= ace::kLiteralCount) ++length_freq[t.length];
  }
  main_.build(main_freq, ace::kMainSymbols);
  length_.build(length_freq, ace::kLengthSymbols);

  write_code_length_set(out_, main_, ace::kMainMaxIndex);
  write_code_length_set(out_, length_, ace::kLengthMaxIndex);
  out_.put(static_cast<std::uint32_t>(tokens_.size()), ace::kBlockCountBits);
  for (const Token& t : tokens_) {
    main_.put(out_, t.main);
    if (t.main < ace::kLiteralCount) continue;
    if (t.extra_n) out_.put(t.extra, t.extra_n);
    length_.put(out_, t.length);
  }
  tokens_.clear();

  for (unsigned s = 0; s < ace::kMainSymbols; ++s)
    prices_.main[s] = main_.lengths[s] ? main_.lengths[s] : kUnusedPrice;
  for (unsigned s = 0; s < ace::kLengthSymbols; ++s)
    prices_.length[s] = length_.lengths[s] ? length_.lengths[s] : kUnusedPrice;
}

}  // namespace pmsfx::ace_encode
