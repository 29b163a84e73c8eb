#include "archive/ace_encode_huffman.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "archive/ace_format.h"

namespace pmsfx::ace_encode {

namespace {
// The shortest longest code tried when choosing lengths for the smallest block.
constexpr unsigned kShortestLimit = 7;
}  // namespace

void limited_code_lengths(const std::uint32_t* freq, unsigned n, unsigned max_length,
                          std::uint8_t* lengths) {
  // Fixed-size work space: this runs for every block and for every candidate code of it.
  constexpr unsigned kMaxSymbols = ace::kMainSymbols;
  constexpr unsigned kMaxLevels = 16;
  std::memset(lengths, 0, n);
  std::pair<std::uint64_t, unsigned> leaves[kMaxSymbols];
  std::size_t m = 0;
  for (unsigned s = 0; s < n; ++s)
    if (freq[s]) leaves[m++] = {freq[s], s};
  if (m == 0) return;
  if (m <= 2) {
    for (std::size_t i = 0; i < m; ++i) lengths[leaves[i].second] = 1;
    return;
  }
  // By frequency, ties in symbol order.
  std::sort(leaves, leaves + m);

  // Package-merge. Level max_length holds the leaves; every level above merges the leaves
  // with the pairs of the level below. Only each level's leaf/package order is kept.
  std::uint8_t is_leaf[kMaxLevels + 1][2 * kMaxSymbols];
  std::uint64_t buffers[2][2 * kMaxSymbols];
  std::uint64_t* below = buffers[0];
  std::uint64_t* merged = buffers[1];
  std::size_t below_size = m;
  for (std::size_t i = 0; i < m; ++i) {
    below[i] = leaves[i].first;
    is_leaf[max_length][i] = 1;
  }
  for (unsigned level = max_length - 1; level >= 1; --level) {
    std::uint8_t* flags = is_leaf[level];
    std::size_t li = 0, pi = 0, packages = below_size / 2, k = 0;
    while (li < m || pi < packages) {
      std::uint64_t pw = pi < packages ? below[2 * pi] + below[2 * pi + 1] : 0;
      if (li < m && (pi >= packages || leaves[li].first <= pw)) {
        merged[k] = leaves[li++].first;
        flags[k++] = 1;
      } else {
        merged[k] = pw;
        flags[k++] = 0;
        ++pi;
      }
    }
    std::swap(below, merged);
    below_size = k;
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

// Chooses the offset giving the smallest set of these lengths. False when no length is set
// at all.
bool best_plan(const std::uint8_t* lengths, unsigned symbols, SetPlan& best) {
  const unsigned last = highest_used(lengths, symbols);
  unsigned min_len = 255, max_len = 0;
  for (unsigned s = 0; s <= last; ++s) {
    if (!lengths[s]) continue;
    min_len = std::min<unsigned>(min_len, lengths[s]);
    max_len = std::max<unsigned>(max_len, lengths[s]);
  }
  if (max_len == 0) return false;
  SetPlan trial;
  bool have = false;
  for (unsigned offset = 0; offset < min_len; ++offset) {
    unsigned high = max_len - offset + 1;
    if (high > ace::kCodeLengthMaxHigh) continue;
    plan_set(lengths, last, offset, high, trial);
    if (!have || trial.bits < best.bits) {
      best = trial;
      have = true;
    }
  }
  return have;
}

bool best_plan(const HuffmanCode& code, SetPlan& best) {
  return best_plan(code.lengths, code.symbols, best);
}

// Frequencies evened out along the alphabet where neighbours are close, so that the code
// lengths they get come in runs the code-length set sends cheaply: every stretch of at least
// four symbols whose counts stay near the stretch's first takes the stretch's mean (an
// unused symbol inside a stretch of used ones gets a code too).
void smooth_for_runs(const std::uint32_t* freq, unsigned n, std::uint32_t* out) {
  unsigned i = 0;
  while (i < n) {
    const std::uint32_t first = freq[i];
    const std::uint32_t slack = std::max<std::uint32_t>(first / 4, 2);
    unsigned j = i;
    std::uint64_t sum = 0;
    while (j < n && freq[j] + slack >= first && freq[j] <= first + slack) sum += freq[j++];
    const unsigned stretch = j - i;
    if (stretch >= 4) {
      std::uint32_t mean = static_cast<std::uint32_t>((sum + stretch / 2) / stretch);
      if (sum && !mean) mean = 1;
      for (unsigned k = i; k < j; ++k) out[k] = mean;
    } else {
      for (unsigned k = i; k < j; ++k) out[k] = freq[k];
    }
    i = j;
  }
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

void HuffmanCode::build_smallest(const std::uint32_t* freq, unsigned n, bool every_limit) {
  build(freq, n);
  unsigned used = 0;
  for (unsigned s = 0; s < n; ++s) used += freq[s] != 0;
  if (used <= 2) return;
  SetPlan plan;
  auto total_bits = [&](const std::uint8_t* trial) {
    std::uint64_t bits = best_plan(trial, n, plan) ? plan.bits : 0;
    for (unsigned s = 0; s < n; ++s) bits += std::uint64_t{freq[s]} * trial[s];
    return bits;
  };
  std::uint64_t best = total_bits(lengths);
  const unsigned longest = *std::max_element(lengths, lengths + n);
  std::uint32_t smoothed[ace::kMainSymbols];
  smooth_for_runs(freq, n, smoothed);
  std::uint8_t trial[ace::kMainSymbols];
  // Shorter longest codes need fewer code-length symbols; smoothed counts make runs. The
  // longest code is shortened one bit at a time (unless every_limit, only while that saves).
  for (const std::uint32_t* f : {freq, static_cast<const std::uint32_t*>(smoothed)}) {
    const bool plain = f == freq;
    if (!plain && std::equal(freq, freq + n, smoothed)) break;
    unsigned coded = 0;
    for (unsigned s = 0; s < n; ++s) coded += f[s] != 0;
    const unsigned shortest =
        std::max(kShortestLimit, static_cast<unsigned>(std::bit_width(coded - 1)));
    std::uint64_t previous = plain ? best : ~std::uint64_t{0};
    for (unsigned limit = plain ? longest - 1 : ace::kMaxCodeLength; limit >= shortest; --limit) {
      limited_code_lengths(f, n, limit, trial);
      const std::uint64_t bits = total_bits(trial);
      if (bits < best) {
        best = bits;
        std::memcpy(lengths, trial, n);
      }
      if (!every_limit && bits >= previous) break;
      previous = bits;
    }
  }
  ace::assign_codes(lengths, highest_used(lengths, n), ace::kTableBits, codes, code_lengths);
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
