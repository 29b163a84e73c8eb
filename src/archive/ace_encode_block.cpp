#include "archive/ace_encode_block.h"

#include <algorithm>
#include <cmath>

namespace pmsfx::ace_encode {

namespace {
// Price of a symbol the block did not use: a little more than the longest code, or the
// longest code where the codes are chosen with their sets.
constexpr std::uint8_t kUnusedPrice = 12;
constexpr std::uint8_t kUnusedPriceSmallest = 11;
}  // namespace

BlockWriter::BlockWriter(BitWriter& out, Prices& prices, bool smallest_codes)
    : out_(out), prices_(prices), smallest_codes_(smallest_codes) {
  tokens_.reserve(ace::kMaxBlockSymbols);
}

void BlockWriter::finish() {
  if (!tokens_.empty()) write_block();
}

namespace {

struct Counts {
  std::uint32_t main[ace::kMainSymbols] = {};
  std::uint32_t length[ace::kLengthSymbols] = {};
};

void count(const std::vector<Token>& tokens, std::size_t first, std::size_t last, Counts& c) {
  for (std::size_t i = first; i < last; ++i) {
    ++c.main[tokens[i].main];
    if (tokens[i].main >= ace::kLiteralCount) ++c.length[tokens[i].length];
  }
}

// Estimated bits of a block with these counts: the entropy of both alphabets and about
// five bits of code-length set per used symbol (extra distance bits are the same however
// the tokens are split, so they are left out).
double block_bits(const Counts& c) {
  double bits = ace::kBlockCountBits;
  auto alphabet = [&bits](const std::uint32_t* freq, unsigned n) {
    std::uint64_t total = 0;
    for (unsigned s = 0; s < n; ++s) total += freq[s];
    if (total == 0) return;
    const double log_total = std::log2(static_cast<double>(total));
    for (unsigned s = 0; s < n; ++s) {
      if (!freq[s]) continue;
      bits += static_cast<double>(freq[s]) * (log_total - std::log2(static_cast<double>(freq[s]))) +
              5.0;
    }
  };
  alphabet(c.main, ace::kMainSymbols);
  alphabet(c.length, ace::kLengthSymbols);
  return bits;
}

// Blocks are not split below this many symbols: their code-length sets would cost more
// than closer codes save.
constexpr std::size_t kMinSplitBlock = 2048;

}  // namespace

void BlockWriter::write_block() {
  write_range(0, tokens_.size(), 0);
  tokens_.clear();
}

void BlockWriter::write_range(std::size_t first, std::size_t last, int depth) {
  if (smallest_codes_) {
    write_range_priced(first, last, depth);
    return;
  }
  if (depth < 4 && last - first >= 2 * kMinSplitBlock) {
    const std::size_t middle = first + (last - first) / 2;
    Counts whole, left, right;
    count(tokens_, first, middle, left);
    count(tokens_, middle, last, right);
    for (unsigned s = 0; s < ace::kMainSymbols; ++s) whole.main[s] = left.main[s] + right.main[s];
    for (unsigned s = 0; s < ace::kLengthSymbols; ++s)
      whole.length[s] = left.length[s] + right.length[s];
    if (block_bits(left) + block_bits(right) < block_bits(whole)) {
      write_range(first, middle, depth + 1);
      write_range(middle, last, depth + 1);
      return;
    }
  }
  emit(first, last);
}

namespace {
// Where the codes are chosen for the smallest block, a range is split at the cheapest of
// seven evenly spaced points when its two parts cost less than it (with their own codes and
// code-length sets, as written), down to ranges of 256 symbols and eight splits deep.
constexpr std::size_t kSplitPoints = 8;
constexpr std::size_t kMinPricedBlock = 256;
constexpr int kPricedSplitDepth = 8;

// Bits of a block with these counts written with codes much like those emit would choose
// (extra distance bits left out: they are the same however the tokens are split).
std::uint64_t coded_bits(const Counts& c) {
  HuffmanCode main, length;
  main.build_smallest(c.main, ace::kMainSymbols, false);
  length.build_smallest(c.length, ace::kLengthSymbols, false);
  std::uint64_t bits = ace::kBlockCountBits + code_length_set_bits(main, ace::kMainMaxIndex) +
                       code_length_set_bits(length, ace::kLengthMaxIndex);
  for (unsigned s = 0; s < ace::kMainSymbols; ++s)
    bits += std::uint64_t{c.main[s]} * main.lengths[s];
  for (unsigned s = 0; s < ace::kLengthSymbols; ++s)
    bits += std::uint64_t{c.length[s]} * length.lengths[s];
  return bits;
}
}  // namespace

void BlockWriter::write_range_priced(std::size_t first, std::size_t last, int depth) {
  if (depth < kPricedSplitDepth && last - first >= 2 * kMinPricedBlock) {
    Counts whole;
    count(tokens_, first, last, whole);
    const std::uint64_t whole_bits = coded_bits(whole);
    std::uint64_t best = whole_bits;
    std::size_t best_at = 0;
    for (std::size_t k = 1; k < kSplitPoints; ++k) {
      const std::size_t at = first + (last - first) * k / kSplitPoints;
      if (at - first < kMinPricedBlock || last - at < kMinPricedBlock) continue;
      Counts left, right;
      count(tokens_, first, at, left);
      for (unsigned s = 0; s < ace::kMainSymbols; ++s) right.main[s] = whole.main[s] - left.main[s];
      for (unsigned s = 0; s < ace::kLengthSymbols; ++s)
        right.length[s] = whole.length[s] - left.length[s];
      const std::uint64_t bits = coded_bits(left) + coded_bits(right);
      if (bits < best) {
        best = bits;
        best_at = at;
      }
    }
    if (best_at) {
      write_range_priced(first, best_at, depth + 1);
      write_range_priced(best_at, last, depth + 1);
      return;
    }
  }
  emit(first, last);
}

void BlockWriter::emit(std::size_t first, std::size_t last) {
  Counts c;
  count(tokens_, first, last, c);
  if (smallest_codes_) {
    main_.build_smallest(c.main, ace::kMainSymbols);
    length_.build_smallest(c.length, ace::kLengthSymbols);
  } else {
    main_.build(c.main, ace::kMainSymbols);
    length_.build(c.length, ace::kLengthSymbols);
  }

  write_code_length_set(out_, main_, ace::kMainMaxIndex);
  write_code_length_set(out_, length_, ace::kLengthMaxIndex);
  out_.put(static_cast<std::uint32_t>(last - first), ace::kBlockCountBits);
  for (std::size_t i = first; i < last; ++i) {
    const Token& t = tokens_[i];
    main_.put(out_, t.main);
    if (t.main < ace::kLiteralCount) continue;
    if (t.extra_n) out_.put(t.extra, t.extra_n);
    length_.put(out_, t.length);
  }

  const std::uint8_t unused = smallest_codes_ ? kUnusedPriceSmallest : kUnusedPrice;
  for (unsigned s = 0; s < ace::kMainSymbols; ++s)
    prices_.main[s] = main_.lengths[s] ? main_.lengths[s] : unused;
  for (unsigned s = 0; s < ace::kLengthSymbols; ++s)
    prices_.length[s] = length_.lengths[s] ? length_.lengths[s] : unused;
}

}  // namespace pmsfx::ace_encode
