#include "archive/ace_encode_huffman.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "archive/ace_format.h"

namespace pmsfx::ace_encode {

void limited_code_lengths(const std::uint32_t* freq, unsigned n, unsigned max_length,
                          std::uint8_t* lengths) {
  std::memset(lengths, 0, n);
  std::vector<std::pair<std::uint64_t, unsigned>> leaves;
  for (unsigned s = 0; s < n; ++s)
    if (freq[s]) leaves.emplace_back(freq[s], s);
  const std::size_t m = leaves.size();
  if (m == 0) return;
  if (m <= 2) {
    for (auto& leaf : leaves) lengths[leaf.second] = 1;
    return;
  }
  std::stable_sort(leaves.begin(), leaves.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  // Package-merge. Level max_length holds the leaves; every level above merges the leaves
  // with the pairs of the level below. Only each level's leaf/package order is kept.
  std::vector<std::vector<std::uint8_t>> is_leaf(max_length + 1);
  std::vector<std::uint64_t> below;
  for (auto& leaf : leaves) below.push_back(leaf.first);
  is_leaf[max_length].assign(m, 1);
  for (unsigned level = max_length - 1; level >= 1; --level) {
    std::vector<std::uint64_t> merged;
    std::vector<std::uint8_t>& flags = is_leaf[level];
    std::size_t li = 0, pi = 0, packages = below.size() / 2;
    while (li < m || pi < packages) {
      std::uint64_t pw = pi < packages ? below[2 * pi] + below[2 * pi + 1] : 0;
      if (li < m && (pi >= packages || leaves[li].first <= pw)) {
        merged.push_back(leaves[li++].first);
        flags.push_back(1);
      } else {
        merged.push_back(pw);
        flags.push_back(0);
        ++pi;
      }
    }
    below.swap(merged);
  }

  // The cheapest 2m - 2 items of the top level; each package chosen takes two items of the
  // level below. A leaf's length is the number of levels in which it is chosen.
  std::size_t take = 2 * m - 2;
  for (unsigned level = 1; level <= max_length && take > 0; ++level) {
    std::size_t chosen_leaves = 0;
    for (std::size_t i = 0; i < take; ++i) chosen_leaves += is_leaf[level][i];
    for (std::size_t i = 0; i < chosen_leaves; ++i) ++lengths[leaves[i].second];
    take = 2 * (take - chosen_leaves);
  }
}

namespace {

unsigned highest_used(const std::uint8_t* lengths, unsigned symbols) {
  unsigned last = 0;
  for (unsigned s = 0; s < symbols; ++s)
    if (lengths[s]) last = s;
  return last;
}

// The coded form of one set: code-length code symbols, runs carrying their extra 4 bits.
struct SetPlan {
  unsigned last = 0, offset = 0, high = 0;
  std::vector<std::uint16_t> tokens;  // symbol | (run extra << 8)
  std::uint8_t cl_lengths[16] = {};
  std::uint16_t cl_codes[16] = {};
  std::uint8_t cl_code_lengths[16] = {};
  unsigned bits = 0;
};

void plan_set(const std::uint8_t* lengths, unsigned last, unsigned offset, unsigned high,
              SetPlan& plan) {
  plan.last = last;
  plan.offset = offset;
  plan.high = high;
  plan.tokens.clear();
  std::uint32_t freq[16] = {};
  unsigned previous = 0;
  unsigned i = 0;
  while (i <= last) {
    unsigned v = lengths[i] ? lengths[i] - offset : 0;
    unsigned d = (i == 0) ? v : (v + high - previous) % high;
    previous = v;
    if (d != 0) {
      plan.tokens.push_back(static_cast<std::uint16_t>(d));
      ++freq[d];
      ++i;
      continue;
    }
    // A run of unchanged values: zero-run symbols for 4 or more, plain zeros for the rest.
    unsigned run = 1;
    while (i + run <= last) {
      unsigned vn = lengths[i + run] ? lengths[i + run] - offset : 0;
      if (vn != v) break;
      ++run;
    }
    i += run;
    while (run >= ace::kZeroRunMin) {
      unsigned k = std::min(run, ace::kZeroRunMax);
      plan.tokens.push_back(static_cast<std::uint16_t>(high | ((k - ace::kZeroRunMin) << 8)));
      ++freq[high];
      run -= k;
    }
    for (; run > 0; --run) {
      plan.tokens.push_back(0);
      ++freq[0];
    }
  }
  limited_code_lengths(freq, high + 1, ace::kCodeLengthMaxLength, plan.cl_lengths);
  ace::assign_codes(plan.cl_lengths, high, ace::kCodeLengthTableBits, plan.cl_codes,
                    plan.cl_code_lengths);
  plan.bits = ace::kSetLastBits + ace::kSetOffsetBits + ace::kSetHighBits +
              ace::kCodeLengthLengthBits * (high + 1);
  for (std::uint16_t t : plan.tokens) {
    unsigned s = t & 0xFF;
    plan.bits += plan.cl_code_lengths[s] + (s == high ? ace::kZeroRunBits : 0);
  }
}

// Chooses the offset giving the smallest set. False when no length is set at all.
bool best_plan(const HuffmanCode& code, SetPlan& best) {
  const unsigned last = highest_used(code.lengths, code.symbols);
  unsigned min_len = 255, max_len = 0;
  for (unsigned s = 0; s <= last; ++s) {
    if (!code.lengths[s]) continue;
    min_len = std::min<unsigned>(min_len, code.lengths[s]);
    max_len = std::max<unsigned>(max_len, code.lengths[s]);
  }
  if (max_len == 0) return false;
  SetPlan trial;
  bool have = false;
  for (unsigned offset = 0; offset < min_len; ++offset) {
    unsigned high = max_len - offset + 1;
    if (high > ace::kCodeLengthMaxHigh) continue;
    plan_set(code.lengths, last, offset, high, trial);
    if (!have || trial.bits < best.bits) {
      best = trial;
      have = true;
    }
  }
  return have;
}

// Every length 0: the zero-run symbol is the only code-length symbol (high 0) and one run
// covers index 0.
constexpr unsigned kEmptySetBits = ace::kSetLastBits + ace::kSetOffsetBits + ace::kSetHighBits +
                                   ace::kCodeLengthLengthBits + 1 + ace::kZeroRunBits;

}  // namespace

void HuffmanCode::build(const std::uint32_t* freq, unsigned n) {
  symbols = n;
  limited_code_lengths(freq, n, ace::kMaxCodeLength, lengths);
  unsigned last = highest_used(lengths, n);
  ace::assign_codes(lengths, last, ace::kTableBits, codes, code_lengths);
}

void write_code_length_set(BitWriter& out, const HuffmanCode& code, unsigned /*max_index*/) {
  SetPlan plan;
  if (!best_plan(code, plan)) {
    out.put(0, ace::kSetLastBits);
    out.put(0, ace::kSetOffsetBits);
    out.put(0, ace::kSetHighBits);
    out.put(1, ace::kCodeLengthLengthBits);
    out.put(0, 1);
    out.put(0, ace::kZeroRunBits);
    return;
  }
  out.put(plan.last, ace::kSetLastBits);
  out.put(plan.offset, ace::kSetOffsetBits);
  out.put(plan.high, ace::kSetHighBits);
  for (unsigned i = 0; i <= plan.high; ++i) out.put(plan.cl_lengths[i], ace::kCodeLengthLengthBits);
  for (std::uint16_t t : plan.tokens) {
    unsigned s = t & 0xFF;
    out.put(plan.cl_codes[s], plan.cl_code_lengths[s]);
    if (s == plan.high) out.put(t >> 8, ace::kZeroRunBits);
  }
}

unsigned code_length_set_bits(const HuffmanCode& code, unsigned /*max_index*/) {
  SetPlan plan;
  return best_plan(code, plan) ? plan.bits : kEmptySetBits;
}

}  // namespace pmsfx::ace_encode
