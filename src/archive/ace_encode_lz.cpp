#include "archive/ace_encode_lz.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace pmsfx::ace_encode {

namespace {

constexpr unsigned kHash4Bits = 17;
constexpr unsigned kHash3Bits = 14;
constexpr unsigned kHash8Bits = 16;
constexpr std::size_t kChunk = 256u << 10;
// Bytes that must stand behind a position before it is parsed (the longest match, the
// lazy look-ahead and the 8-byte compare).
constexpr std::size_t kLookahead = ace::kMaxMatch + 16;
// Table values are positions truncated to 32 bits; real positions start here so that the
// tables' initial zeros lie farther back than any distance.
constexpr std::uint64_t kPositionBias = 1u << 23;
// Farthest back a 3-byte match may reach (its base is 3 up to d = 8191).
constexpr std::uint32_t kMaxDistance3 = 8192;

inline std::uint32_t load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline std::uint64_t load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline std::uint32_t hash4(const std::uint8_t* p) {
  return (load32(p) * 2654435761u) >> (32 - kHash4Bits);
}
inline std::uint32_t hash8(const std::uint8_t* p) {
  return static_cast<std::uint32_t>((load64(p) * 0x9E3779B97F4A7C15ull) >> (64 - kHash8Bits));
}
inline std::uint32_t hash3(const std::uint8_t* p) {
  return ((load32(p) & 0xFFFFFFu) * 506832829u) >> (32 - kHash3Bits);
}

// Equal bytes at a and b, at most limit. Both may read up to 7 bytes past limit.
inline unsigned match_length(const std::uint8_t* a, const std::uint8_t* b, unsigned limit) {
  unsigned n = 0;
  while (n + 8 <= limit) {
    std::uint64_t x = load64(a + n) ^ load64(b + n);
    if (x) return n + static_cast<unsigned>(std::countr_zero(x)) / 8;
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

inline unsigned extra_bits(std::uint32_t d) {
  return ace::distance_extra_bits(ace::distance_class(d));
}

}  // namespace

void Prices::set_defaults() {
  std::fill(std::begin(main), std::end(main), 9);
  for (unsigned s = 0; s < ace::kLiteralCount; ++s) main[s] = 8;
  for (unsigned r = 0; r < ace::kRepeatCount; ++r) main[ace::kRepeatFirst + r] = 6;
  for (unsigned s = 0; s < ace::kLengthSymbols; ++s) length[s] = s < 8 ? 4 : (s < 32 ? 7 : 10);
}

ParserSettings parser_settings(int level) {
  switch (level) {
    // Every step down a chain costs a cache miss in a window of 1 MiB, so except at "best"
    // the chains are short and reach back only 64 or 256 KiB; one 8-byte probe covers the
    // rest of the window.
    case 0:
      return {2, 32, 0, false, 8, 0, 1u << 16};
    case 2:
      return {48, 128, kOptimalParse, true, ace::kMaxMatch, ace::kMaxMatch, 0xFFFFFFFFu};
    default:
      return {12, 32, 1, true, 8, 16, 1u << 18};
  }
}

LzEncoder::LzEncoder(unsigned dictionary_bits, const ParserSettings& settings)
    : settings_(settings), max_bits_(dictionary_bits) {
  const std::size_t dict = std::size_t{1} << max_bits_;
  window_.resize(dict + 2 * kChunk + 2 * kLookahead + 16);
  head4_.assign(std::size_t{1} << kHash4Bits, 0);
  head3_.assign(std::size_t{1} << kHash3Bits, 0);
  head8_.assign(std::size_t{1} << kHash8Bits, 0);
  chain_.assign(dict, 0);
  base_ = end_ = pos_ = inserted_ = entry_start_ = floor_ = kPositionBias;
}

void LzEncoder::begin_entry(bool independent, unsigned dictionary_bits) {
  entry_start_ = end_;
  pos_ = end_;
  if (independent) floor_ = end_;
  max_distance_ = (1u << std::min(dictionary_bits, max_bits_)) - 1;
  history_ = ace::DistanceHistory{};
}

void LzEncoder::make_room(std::size_t n) {
  if (end_ + n <= base_ + window_.size() - 16) return;
  // Keep what a match may still reach and what the hash tables have not seen.
  const std::uint64_t dict = std::uint64_t{1} << max_bits_;
  std::uint64_t keep = std::min(pos_, inserted_);
  keep = keep > base_ + dict ? keep - dict : base_;
  const std::size_t shift = static_cast<std::size_t>(keep - base_);
  std::memmove(window_.data(), window_.data() + shift, static_cast<std::size_t>(end_ - keep));
  base_ = keep;
}

void LzEncoder::insert_upto(std::uint64_t pos) {
  const std::uint32_t mask = static_cast<std::uint32_t>(chain_.size() - 1);
  while (inserted_ < pos && inserted_ + 4 <= end_) {
    const std::uint8_t* p = at(inserted_);
    const std::uint32_t v = static_cast<std::uint32_t>(inserted_);
    std::uint32_t& h = head4_[hash4(p)];
    chain_[v & mask] = h;
    h = v;
    head3_[hash3(p)] = v;
    if (inserted_ + 8 <= end_) head8_[hash8(p)] = v;
    ++inserted_;
  }
}

void LzEncoder::feed(const std::uint8_t* data, std::size_t n, TokenSink* sink) {
  while (n > 0) {
    std::size_t piece = std::min(n, kChunk);
    make_room(piece);
    std::memcpy(window_.data() + (end_ - base_), data, piece);
    end_ += piece;
    data += piece;
    n -= piece;
    if (sink) {
      parse(sink, false);
    } else {
      pos_ = end_;
      insert_upto(end_);
    }
  }
}

void LzEncoder::end_entry(TokenSink* sink) {
  if (sink) parse(sink, true);
  pos_ = end_;
}

int LzEncoder::literal_price(std::uint64_t pos, const Prices& prices) const {
  return prices.main[*at(pos)];
}

LzEncoder::Candidate LzEncoder::best_match(std::uint64_t pos, const Prices& prices) {
  insert_upto(pos);
  Candidate best;
  const std::uint64_t floor = std::max(floor_, base_);
  const unsigned avail = static_cast<unsigned>(std::min<std::uint64_t>(end_ - pos, ace::kMaxMatch));
  const std::uint8_t* cur = at(pos);

  // Literal cost of the bytes a match would cover, summed as far as needed.
  int literal_sum[ace::kMaxMatch + 1];
  unsigned summed = 0;
  literal_sum[0] = 0;
  auto covered = [&](unsigned len) {
    for (; summed < len; ++summed)
      literal_sum[summed + 1] = literal_sum[summed] + prices.main[cur[summed]];
    return literal_sum[len];
  };
  auto consider = [&](unsigned len, std::uint32_t d, int repeat) {
    int cost;
    unsigned base;
    if (repeat >= 0) {
      base = ace::match_base_for_repeat(static_cast<unsigned>(repeat));
      if (len < base) return;
      len = std::min(len, base + ace::kMaxLengthSymbol);
      cost = prices.main[ace::kRepeatFirst + repeat] + prices.length[len - base];
    } else {
      base = ace::match_base_for_distance(d);
      if (len < base) return;
      len = std::min(len, base + ace::kMaxLengthSymbol);
      cost = prices.main[ace::kClassFirst + ace::distance_class(d)] +
             static_cast<int>(extra_bits(d)) + prices.length[len - base];
    }
    int gain = covered(len) - cost;
    if (gain > best.gain) best = Candidate{len, d, repeat, gain};
  };

  // Repeat distances first: they are the cheapest.
  for (unsigned r = 0; r < ace::kHistorySize; ++r) {
    std::uint32_t d = history_.peek(r);
    if (d >= max_distance_ || pos < floor + d + 1) continue;
    const std::uint8_t* src = cur - (d + 1);
    if (src[0] != cur[0] || (avail > 1 && src[1] != cur[1])) continue;
    consider(match_length(cur, src, avail), d, static_cast<int>(r));
  }

  if (avail >= 4) {
    const std::uint32_t cur32 = static_cast<std::uint32_t>(pos);
    const std::uint32_t mask = static_cast<std::uint32_t>(chain_.size() - 1);
    unsigned best_len = best.repeat >= 0 ? best.length : 0;

    // The latest 3-byte occurrence, for short matches close by.
    std::uint32_t back = cur32 - head3_[hash3(cur)];
    if (back >= 1 && back <= kMaxDistance3 && back <= max_distance_ && pos >= floor + back) {
      const std::uint8_t* src = cur - back;
      unsigned len = match_length(cur, src, avail);
      if (len >= 3) {
        consider(len, back - 1, -1);
        best_len = std::max(best_len, len);
      }
    }

    // Hash chain of 4-byte occurrences, nearest first.
    std::uint32_t cand = head4_[hash4(cur)];
    std::uint32_t last_back = 0;
    unsigned depth = settings_.chain_depth;
    if (best_len >= settings_.good_length) depth = (depth + 3) / 4;
    bool cut = best_len >= settings_.good_length;
    for (; depth > 0 && best_len < settings_.nice_length; --depth) {
      back = cur32 - cand;
      if (back == 0) {  // this position itself (searched a second time)
        cand = chain_[cand & mask];
        continue;
      }
      if (back <= last_back || back > max_distance_ || back > settings_.chain_reach ||
          pos < floor + back)
        break;
      last_back = back;
      const std::uint8_t* src = cur - back;
      if (src[best_len < avail ? best_len : avail - 1] ==
          cur[best_len < avail ? best_len : avail - 1]) {
        unsigned len = match_length(cur, src, avail);
        if (len > best_len) {
          best_len = len;
          consider(len, back - 1, -1);
          if (!cut && best_len >= settings_.good_length) {
            cut = true;
            depth = (depth + 3) / 4;
          }
        }
      }
      cand = chain_[cand & mask];
    }

    // Far back, one probe for the next 8 bytes instead of a walk through cold memory.
    if (settings_.chain_reach < max_distance_ && avail >= 8 && best_len < settings_.nice_length) {
      back = cur32 - head8_[hash8(cur)];
      if (back > settings_.chain_reach && back <= max_distance_ && pos >= floor + back) {
        const std::uint8_t* src = cur - back;
        unsigned len = match_length(cur, src, avail);
        if (len > best_len) consider(len, back - 1, -1);
      }
    }
  }
  if (inserted_ == pos) insert_upto(pos + 1);
  return best;
}

void LzEncoder::emit_literal(std::uint64_t pos, TokenSink* sink) {
  sink->token(Token{*at(pos), 0, 0, 0});
}

void LzEncoder::emit_match(const Candidate& c, TokenSink* sink) {
  Token t{};
  if (c.repeat >= 0) {
    history_.use(static_cast<unsigned>(c.repeat));
    t.main = static_cast<std::uint16_t>(ace::kRepeatFirst + c.repeat);
    t.length = static_cast<std::uint8_t>(
        c.length - ace::match_base_for_repeat(static_cast<unsigned>(c.repeat)));
  } else {
    history_.push(c.distance);
    const unsigned cls = ace::distance_class(c.distance);
    t.main = static_cast<std::uint16_t>(ace::kClassFirst + cls);
    t.extra_n = static_cast<std::uint8_t>(ace::distance_extra_bits(cls));
    t.extra = c.distance - ace::distance_class_base(cls);
    t.length = static_cast<std::uint8_t>(c.length - ace::match_base_for_distance(c.distance));
  }
  sink->token(t);
}

void LzEncoder::parse(TokenSink* sink, bool final) {
  if (settings_.lazy == kOptimalParse) {
    parse_optimal(sink, final);
    return;
  }
  const std::uint64_t stop = final ? end_ : (end_ > kLookahead ? end_ - kLookahead : 0);
  // Candidates already searched for the positions just ahead (valid while only literals
  // are emitted, since a literal leaves the history alone).
  Candidate ahead[3];
  std::uint64_t ahead_pos = 0;
  unsigned ahead_count = 0;
  auto candidate_at = [&](std::uint64_t p) -> Candidate {
    while (ahead_count > 0 && ahead_pos < pos_) {
      ahead[0] = ahead[1];
      ahead[1] = ahead[2];
      ++ahead_pos;
      --ahead_count;
    }
    if (ahead_count > 0 && p >= ahead_pos && p < ahead_pos + ahead_count)
      return ahead[p - ahead_pos];
    Candidate c = best_match(p, sink->prices());
    if (ahead_count == 0 || p != ahead_pos + ahead_count) {
      ahead_pos = p;
      ahead_count = 0;
    }
    ahead[ahead_count++] = c;  // only pos_, pos_ + 1 and pos_ + 2 are ever asked for
    return c;
  };

  while (pos_ < stop) {
    Candidate c = candidate_at(pos_);
    if (c.gain <= 0) {
      emit_literal(pos_, sink);
      ++pos_;
      continue;
    }
    if (settings_.lazy >= 1 && c.length < settings_.lazy_max && pos_ + 1 < end_) {
      Candidate next = candidate_at(pos_ + 1);
      bool later = next.gain > c.gain;
      if (!later && settings_.lazy >= 2 && pos_ + 2 < end_) {
        Candidate after = candidate_at(pos_ + 2);
        later = after.gain > c.gain + literal_price(pos_ + 1, sink->prices());
      }
      if (later) {
        emit_literal(pos_, sink);
        ++pos_;
        continue;
      }
    }
    emit_match(c, sink);
    pos_ += c.length;
    ahead_count = 0;
    if (!settings_.insert_all && c.length > 16) {
      inserted_ = std::max(inserted_, pos_ - 1);
    }
    insert_upto(pos_);
  }
}

unsigned LzEncoder::find_matches(std::uint64_t pos, Found* out) {
  insert_upto(pos);
  unsigned n = 0;
  const std::uint64_t floor = std::max(floor_, base_);
  const unsigned avail = static_cast<unsigned>(std::min<std::uint64_t>(end_ - pos, ace::kMaxMatch));
  if (avail >= 4) {
    const std::uint8_t* cur = at(pos);
    const std::uint32_t cur32 = static_cast<std::uint32_t>(pos);
    const std::uint32_t mask = static_cast<std::uint32_t>(chain_.size() - 1);
    unsigned best_len = 2;
    auto take = [&](unsigned len, std::uint32_t back) {
      if (len <= best_len) return;
      best_len = len;
      out[n++] = Found{len, back - 1};
    };
    std::uint32_t back = cur32 - head3_[hash3(cur)];
    if (back >= 1 && back <= kMaxDistance3 && back <= max_distance_ && pos >= floor + back)
      take(match_length(cur, cur - back, avail), back);
    std::uint32_t cand = head4_[hash4(cur)];
    std::uint32_t last_back = 0;
    for (unsigned depth = settings_.chain_depth; depth > 0 && best_len < avail; --depth) {
      back = cur32 - cand;
      if (back == 0) {
        cand = chain_[cand & mask];
        continue;
      }
      if (back <= last_back || back > max_distance_ || pos < floor + back) break;
      last_back = back;
      const std::uint8_t* src = cur - back;
      if (src[best_len < avail ? best_len : avail - 1] ==
          cur[best_len < avail ? best_len : avail - 1])
        take(match_length(cur, src, avail), back);
      cand = chain_[cand & mask];
    }
    if (avail >= 8 && best_len < avail) {
      back = cur32 - head8_[hash8(cur)];
      if (back > last_back && back <= max_distance_ && pos >= floor + back)
        take(match_length(cur, cur - back, avail), back);
    }
  }
  if (inserted_ == pos) insert_upto(pos + 1);
  return n;
}

void LzEncoder::parse_optimal(TokenSink* sink, bool final) {
  // Positions decided together; a path ends at the chunk's end or after a long match.
  constexpr unsigned kChunkLength = 4096;
  constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;
  struct Node {
    std::uint32_t cost;
    std::uint16_t length;  // of the step that reaches this node; 0 for a literal
    std::int16_t repeat;   // history slot of that step, -1 for a new distance
    std::uint32_t distance;
    ace::DistanceHistory history;  // after the step
  };
  std::vector<Node> nodes(kChunkLength + ace::kMaxMatch + 2);
  Found found[ace::kMaxMatch + 8];
  const Prices& prices = sink->prices();
  const std::uint64_t stop = final ? end_ : (end_ > kLookahead ? end_ - kLookahead : 0);

  while (pos_ < stop) {
    const unsigned span = static_cast<unsigned>(std::min<std::uint64_t>(kChunkLength, stop - pos_));
    for (unsigned i = 0; i <= span + ace::kMaxMatch; ++i) nodes[i].cost = kInfinite;
    nodes[0].cost = 0;
    nodes[0].history = history_;
    const std::uint64_t floor = std::max(floor_, base_);
    unsigned last = span;
    auto relax = [&](unsigned to, std::uint32_t cost, unsigned length, int repeat,
                     std::uint32_t distance) {
      if (cost < nodes[to].cost) {
        nodes[to].cost = cost;
        nodes[to].length = static_cast<std::uint16_t>(length);
        nodes[to].repeat = static_cast<std::int16_t>(repeat);
        nodes[to].distance = distance;
      }
    };
    for (unsigned i = 0; i < last; ++i) {
      Node& node = nodes[i];
      if (i > 0) {  // the history after the cheapest step here
        const Node& from = nodes[i - (node.length ? node.length : 1)];
        node.history = from.history;
        if (node.length && node.repeat >= 0)
          node.history.use(static_cast<unsigned>(node.repeat));
        else if (node.length)
          node.history.push(node.distance);
      }
      const std::uint64_t p = pos_ + i;
      const std::uint8_t* cur = at(p);
      const unsigned avail =
          static_cast<unsigned>(std::min<std::uint64_t>(end_ - p, ace::kMaxMatch));
      const unsigned n = find_matches(p, found);
      relax(i + 1, node.cost + prices.main[*cur], 0, 0, 0);

      // A long match is taken as it is: the rest of the chunk starts behind it.
      if (n > 0 && found[n - 1].length >= settings_.nice_length) {
        const Found& f = found[n - 1];
        const unsigned base = ace::match_base_for_distance(f.distance);
        const unsigned len = std::min(f.length, base + ace::kMaxLengthSymbol);
        relax(i + len,
              node.cost + prices.main[ace::kClassFirst + ace::distance_class(f.distance)] +
                  extra_bits(f.distance) + prices.length[len - base],
              len, -1, f.distance);
        last = i + len;
        break;
      }
      for (unsigned r = 0; r < ace::kHistorySize; ++r) {
        const std::uint32_t d = node.history.peek(r);
        if (d >= max_distance_ || p < floor + d + 1) continue;
        const unsigned base = ace::match_base_for_repeat(r);
        const std::uint8_t* src = cur - (d + 1);
        if (avail < base || src[0] != cur[0] || src[1] != cur[1]) continue;
        const unsigned len = std::min(match_length(cur, src, avail), base + ace::kMaxLengthSymbol);
        const std::uint32_t head = node.cost + prices.main[ace::kRepeatFirst + r];
        for (unsigned l = base; l <= len; ++l)
          relax(i + l, head + prices.length[l - base], l, static_cast<int>(r), d);
      }
      unsigned shorter = 1;
      for (unsigned k = 0; k < n; ++k) {
        const Found& f = found[k];
        const unsigned base = ace::match_base_for_distance(f.distance);
        const unsigned len = std::min(f.length, base + ace::kMaxLengthSymbol);
        const std::uint32_t head = node.cost +
                                   prices.main[ace::kClassFirst + ace::distance_class(f.distance)] +
                                   extra_bits(f.distance);
        for (unsigned l = std::max(shorter + 1, base); l <= len; ++l)
          relax(i + l, head + prices.length[l - base], l, -1, f.distance);
        shorter = std::max(shorter, len);
      }
    }

    // Walk back from the end, then emit the steps in order.
    std::vector<unsigned> steps;
    for (unsigned at_node = last; at_node > 0;) {
      steps.push_back(at_node);
      at_node -= nodes[at_node].length ? nodes[at_node].length : 1;
    }
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
      const Node& node = nodes[*it];
      if (node.length == 0) {
        emit_literal(pos_, sink);
        ++pos_;
      } else {
        Candidate c;
        c.length = node.length;
        c.distance = node.distance;
        c.repeat = node.repeat;
        emit_match(c, sink);
        pos_ += node.length;
      }
    }
    insert_upto(pos_);
  }
}

}  // namespace pmsfx::ace_encode
