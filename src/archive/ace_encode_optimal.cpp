// The best level's parser: for a span of positions, the cheapest sequence of literals and
// matches under the prices (a shortest path over the positions, each step a literal, a
// repeat-distance match or a new match of any length the match finder offers). A segment is
// parsed more than once when the settings ask for it: the first pass prices symbols with the
// codes of the blocks before, each later pass with the codes the pass before it would get,
// so that the choices and the codes they are written with come to agree.
#include <algorithm>
#include <memory>

#include "archive/ace_encode_huffman.h"
#include "archive/ace_encode_lz.h"
#include "archive/ace_encode_match.h"

namespace pmsfx::ace_encode {

namespace {

// Bytes parsed in passes together: about one block of symbols.
constexpr std::uint64_t kSegment = 96u << 10;
// Another pass when the prices were off by more than 1/this of the cost.
constexpr std::uint64_t kWorthAnotherPass = 1000;
// Price of a symbol the pass before did not use: the longest code (where the block's codes
// are chosen with their sets, a code for it comes cheaper than the plain code's would).
constexpr std::uint8_t kUnusedPrice = 11;

// Holds what a pass chose and counts it; its prices are the lengths of the codes those
// counts get, and bits() what the choices cost written with them.
class TokenBuffer : public LzEncoder::TokenSink {
 public:
  explicit TokenBuffer(const Prices& prices) : prices_(prices) {}
  TokenBuffer(const TokenBuffer&) = delete;
  void token(const Token& t) override {
    tokens_.push_back(t);
    ++main_[t.main];
    if (t.main >= ace::kLiteralCount) ++length_[t.length];
    extra_ += t.extra_n;
  }
  const Prices& prices() const override { return prices_; }
  Prices code_prices() const {
    Prices p;
    std::uint8_t lengths[ace::kMainSymbols];
    limited_code_lengths(main_, ace::kMainSymbols, ace::kMaxCodeLength, lengths);
    for (unsigned s = 0; s < ace::kMainSymbols; ++s)
      p.main[s] = lengths[s] ? lengths[s] : kUnusedPrice;
    limited_code_lengths(length_, ace::kLengthSymbols, ace::kMaxCodeLength, lengths);
    for (unsigned s = 0; s < ace::kLengthSymbols; ++s)
      p.length[s] = lengths[s] ? lengths[s] : kUnusedPrice;
    return p;
  }
  std::uint64_t bits(const Prices& p) const {
    std::uint64_t sum = extra_;
    for (unsigned s = 0; s < ace::kMainSymbols; ++s) sum += std::uint64_t{main_[s]} * p.main[s];
    for (unsigned s = 0; s < ace::kLengthSymbols; ++s)
      sum += std::uint64_t{length_[s]} * p.length[s];
    return sum;
  }
  void send(LzEncoder::TokenSink& sink) const {
    for (const Token& t : tokens_) sink.token(t);
  }

 private:
  const Prices prices_;
  std::vector<Token> tokens_;
  std::uint32_t main_[ace::kMainSymbols] = {};
  std::uint32_t length_[ace::kLengthSymbols] = {};
  std::uint64_t extra_ = 0;
};

}  // namespace

unsigned LzEncoder::matches_at(std::uint64_t pos, Found* out) {
  MatchCache& c = cache_;
  if (c.replaying) {
    // The same positions come in the same order; anything else finds no match (the parse
    // stays valid, only poorer).
    if (c.next >= c.positions.size() || c.positions[c.next] != pos) return 0;
    const std::uint32_t first = c.next ? c.ends[c.next - 1] : 0;
    const std::uint32_t last = c.ends[c.next++];
    std::copy(c.found.begin() + first, c.found.begin() + last, out);
    return last - first;
  }
  const unsigned n = find_matches(pos, out);
  if (c.recording) {
    c.positions.push_back(pos);
    c.found.insert(c.found.end(), out, out + n);
    c.ends.push_back(static_cast<std::uint32_t>(c.found.size()));
  }
  return n;
}

void LzEncoder::parse_optimal(TokenSink* sink, bool final) {
  const std::uint64_t stop = final ? end_ : (end_ > kLookahead ? end_ - kLookahead : 0);
  while (pos_ < stop) {
    const std::uint64_t segment_end = std::min(stop, pos_ + kSegment);
    if (settings_.passes < 2) {
      parse_segment(segment_end, sink->prices(), *sink);
      continue;
    }
    const std::uint64_t start = pos_;
    const ace::DistanceHistory history = history_;
    cache_.positions.clear();
    cache_.ends.clear();
    cache_.found.clear();
    cache_.recording = true;
    const Prices before = sink->prices();
    auto chosen = std::make_unique<TokenBuffer>(before);
    std::uint64_t priced = parse_segment(segment_end, before, *chosen);
    std::uint64_t cost = chosen->bits(chosen->code_prices());
    cache_.recording = false;
    cache_.replaying = true;
    // The cheapest pass so far, where the last one is not it, and where it left the parse.
    std::unique_ptr<TokenBuffer> kept;
    std::uint64_t kept_cost = 0, kept_end = 0;
    ace::DistanceHistory kept_history;
    // Another pass only while the prices it parsed with were more than a little off what
    // its choices cost with their own codes: otherwise it would choose much the same.
    for (unsigned pass = 2; pass <= settings_.passes; ++pass) {
      if (priced <= cost + cost / kWorthAnotherPass) break;
      const Prices fitted = chosen->code_prices();
      if (!kept || cost < kept_cost) {
        kept = std::move(chosen);
        kept_cost = cost;
        kept_end = pos_;
        kept_history = history_;
      }
      pos_ = start;
      history_ = history;
      cache_.next = 0;
      chosen = std::make_unique<TokenBuffer>(fitted);
      priced = parse_segment(segment_end, fitted, *chosen);
      cost = chosen->bits(chosen->code_prices());
    }
    // Passes need not improve on each other (the codes they fit can swing between two
    // parses): the cheapest one is written.
    if (kept && kept_cost < cost) {
      chosen = std::move(kept);
      pos_ = kept_end;
      history_ = kept_history;
    }
    cache_.replaying = false;
    chosen->send(*sink);
  }
}

std::uint64_t LzEncoder::parse_segment(std::uint64_t segment_end, const Prices& prices,
                                       TokenSink& out) {
  std::uint64_t total = 0;
  // Positions decided together; a path ends at the chunk's end or after a long match.
  constexpr unsigned kChunkLength = 4096;
  constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;
  // The nodes outlive the call: small entries parse in many short calls, and making the
  // nodes anew each time cost more than parsing.
  using Node = ParseNode;
  if (nodes_.empty()) nodes_.resize(kChunkLength + 2 * ace::kMaxMatch + 4);
  std::vector<Node>& nodes = nodes_;
  std::vector<unsigned>& steps = steps_;
  Found found[ace::kMaxMatch + 8];

  while (pos_ < segment_end) {
    const unsigned span =
        static_cast<unsigned>(std::min<std::uint64_t>(kChunkLength, segment_end - pos_));
    // Nodes are made ready as steps first reach them: a chunk cut short by a long match
    // costs only what it reached.
    unsigned ready = 0;
    nodes[0].cost = 0;
    nodes[0].history = history_;
    const std::uint64_t floor = std::max(floor_, base_);
    unsigned last = span;
    auto relax = [&](unsigned to, std::uint32_t cost, unsigned length, int repeat,
                     std::uint32_t distance, unsigned tail = 0) {
      while (ready < to) nodes[++ready].cost = kInfinite;
      if (cost < nodes[to].cost) {
        nodes[to].cost = cost;
        nodes[to].length = static_cast<std::uint16_t>(length);
        nodes[to].repeat = static_cast<std::int16_t>(repeat);
        nodes[to].tail = static_cast<std::uint16_t>(tail);
        nodes[to].distance = distance;
      }
    };
    // After a match of length len at i (its longest), one literal and the same distance
    // again as repeat 0: the step the cheapest-arrival history misses where another match
    // reaches the position after the literal more cheaply.
    auto relax_tail = [&](unsigned i, std::uint32_t cost, unsigned len, int repeat,
                          std::uint32_t d) {
      if (!settings_.match_literal_repeat) return;
      const std::uint64_t q = pos_ + i + len + 1;
      if (q + 2 > end_) return;
      const std::uint8_t* cur = at(q);
      const std::uint8_t* src = cur - (d + 1);
      if (src[0] != cur[0] || src[1] != cur[1]) return;
      const unsigned avail = static_cast<unsigned>(
          std::min<std::uint64_t>(end_ - q, ace::match_base_for_repeat(0) + ace::kMaxLengthSymbol));
      const unsigned k = match_length(cur, src, avail);
      const std::uint32_t head = cost + prices.main[*(cur - 1)] + prices.main[ace::kRepeatFirst];
      relax(i + len + 1 + k, head + prices.length[k - ace::match_base_for_repeat(0)], len + 1 + k,
            repeat, d, k);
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
      const unsigned n = matches_at(p, found);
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
        if (len >= base)
          relax_tail(i, head + prices.length[len - base], len, static_cast<int>(r), d);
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
        if (len > shorter) relax_tail(i, head + prices.length[len - base], len, -1, f.distance);
        shorter = std::max(shorter, len);
      }
    }

    total += nodes[last].cost;
    // Walk back from the end, then emit the steps in order.
    steps.clear();
    for (unsigned at_node = last; at_node > 0;) {
      steps.push_back(at_node);
      at_node -= nodes[at_node].length ? nodes[at_node].length : 1;
    }
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
      const Node& node = nodes[*it];
      if (node.length == 0) {
        emit_literal(pos_, &out);
        ++pos_;
      } else {
        Candidate c;
        c.length = node.length - (node.tail ? node.tail + 1u : 0u);
        c.distance = node.distance;
        c.repeat = node.repeat;
        emit_match(c, &out);
        pos_ += c.length;
        if (node.tail) {
          emit_literal(pos_, &out);
          ++pos_;
          c.length = node.tail;
          c.repeat = 0;
          emit_match(c, &out);
          pos_ += c.length;
        }
      }
    }
    insert_upto(pos_);
  }
  return total;
}

}  // namespace pmsfx::ace_encode
