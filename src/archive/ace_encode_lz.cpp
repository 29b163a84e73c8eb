#include "archive/ace_encode_lz.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "archive/ace_encode_match.h"

namespace pmsfx::ace_encode {

namespace {

constexpr std::size_t kChunk = 256u << 10;
// Table values are positions truncated to 32 bits; real positions start here so that the
// tables' initial zeros lie farther back than any distance.
constexpr std::uint64_t kPositionBias = 1u << 23;

}  // namespace

void Prices::set_defaults() {
  std::fill(std::begin(main), std::end(main), 9);
  for (unsigned s = 0; s < ace::kLiteralCount; ++s) main[s] = 8;
  for (unsigned r = 0; r < ace::kRepeatCount; ++r) main[ace::kRepeatFirst + r] = 6;
  for (unsigned s = 0; s < ace::kLengthSymbols; ++s) length[s] = s < 8 ? 4 : (s < 32 ? 7 : 10);
}

ParserSettings parser_settings(int level) {
  switch (level) {
    // Every step down a chain costs a cache miss in a window of 1 MiB, so the chains are
    // short; at "fast" they reach back only 64 KiB, and one 8-byte probe covers the rest of
    // the window.
    case 0:
      return {2, 32, 0, false, 8, 0, 1u << 16};
    // The best level finds matches in a binary tree (48 nodes a position) and parses each
    // segment optimally, again (up to three passes) while a pass's prices prove stale.
    case 2: {
      ParserSettings best{
          0, ace::kMaxMatch, kOptimalParse, true, ace::kMaxMatch, ace::kMaxMatch, 0xFFFFFFFFu};
      best.tree_depth = 48;
      best.passes = 3;
      best.match_literal_repeat = true;
      return best;
    }
    // The normal level parses optimally too, in one pass, over three steps of the hash chains
    // and one 8-byte probe a position, and takes a match of 32 bytes or more as it is. On one
    // thread that takes a third to a half longer than a lazy parse over chains of 8, for 2 to
    // 3 % less; encoding segments side by side brings it within gzip -9's time.
    default:
      return {3, 32, kOptimalParse, true, 32, 32, 1u << 20, 0, 1};
  }
}

LzEncoder::LzEncoder(unsigned dictionary_bits, const ParserSettings& settings)
    : settings_(settings), max_bits_(dictionary_bits) {
  const std::size_t dict = std::size_t{1} << max_bits_;
  window_.resize(dict + 2 * kChunk + 2 * kLookahead + 16);
  head4_.assign(std::size_t{1} << kHash4Bits, 0);
  head3_.assign(std::size_t{1} << kHash3Bits, 0);
  head8_.assign(std::size_t{1} << kHash8Bits, 0);
  if (settings_.tree_depth)
    tree_.assign(2 * dict, 0);
  else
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
  if (settings_.tree_depth) {
    while (inserted_ < pos && inserted_ + 4 <= end_) tree_insert(inserted_, nullptr, 0);
    return;
  }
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
    if (settings_.tree_depth) {
      if (inserted_ == pos) n += tree_insert(pos, out + n, best_len);
      return n;
    }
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

}  // namespace pmsfx::ace_encode
