// The encoder's LZ77 stage: a sliding window over everything fed to it (across entries in a
// solid archive), hash chains to find earlier occurrences, and a parser that turns the
// bytes of one entry into literals and matches, using the repeat-distance history where it
// pays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/ace_format.h"

namespace pmsfx::ace_encode {

// One main symbol with what follows it.
struct Token {
  std::uint16_t main;    // 0-255 literal, 256-259 repeat, 260-282 distance class
  std::uint8_t length;   // length symbol (matches only)
  std::uint8_t extra_n;  // extra distance bits (new distances only)
  std::uint32_t extra;   // their value
};

// Approximate bit costs the parser weighs choices with, taken from the codes of the block
// before.
struct Prices {
  std::uint8_t main[ace::kMainSymbols];
  std::uint8_t length[ace::kLengthSymbols];
  void set_defaults();
};

inline constexpr unsigned kOptimalParse = 3;

struct ParserSettings {
  unsigned chain_depth;       // candidates tried per position
  unsigned nice_length;       // a match this long ends the search
  unsigned lazy;              // positions looked ahead before taking a match (0-2), or
                              // kOptimalParse: the cheapest path through every choice
  bool insert_all;            // insert every position a match covers
  unsigned good_length;       // once a match is this long, a quarter of the chain is enough
  unsigned lazy_max;          // a match this long is taken without looking ahead
  std::uint32_t chain_reach;  // the chain is followed only this far back; beyond it, the
                              // latest occurrence of the next 8 bytes stands in for it
  unsigned tree_depth = 0;    // nonzero: a binary tree of the window's suffixes finds the
                              // matches instead of the chains, visiting this many nodes
  unsigned passes = 1;        // optimal parse: times each segment is parsed, every pass with
                              // the prices of the codes the one before it chose
  bool match_literal_repeat = false;  // optimal parse: a match, a literal and the match's
                                      // distance again are also priced as one step
};
ParserSettings parser_settings(int level);  // 0 fast, 1 normal, 2 best

class LzEncoder {
 public:
  // Receives complete tokens; the encoder calls it for every symbol in order.
  class TokenSink {
   public:
    virtual ~TokenSink() = default;
    virtual void token(const Token& t) = 0;
    virtual const Prices& prices() const = 0;
  };

  LzEncoder(unsigned dictionary_bits, const ParserSettings& settings);

  // Starts an entry. When `independent`, no match reaches back before its first byte.
  void begin_entry(bool independent, unsigned dictionary_bits);
  // Appends bytes of the current entry and parses what can be parsed; with sink null the
  // bytes only enter the window (a stored entry).
  void feed(const std::uint8_t* data, std::size_t n, TokenSink* sink);
  // Parses the rest of the entry.
  void end_entry(TokenSink* sink);

 private:
  void make_room(std::size_t n);
  void parse(TokenSink* sink, bool final);
  void insert_upto(std::uint64_t pos);
  struct Candidate {
    unsigned length = 0;
    std::uint32_t distance = 0;  // stored distance (bytes back - 1)
    int repeat = -1;             // history slot, or -1 for a new distance
    int gain = 0;                // estimated bits saved against literals
  };
  Candidate best_match(std::uint64_t pos, const Prices& prices);
  // Matches at pos of increasing length (each the nearest of its length), for the optimal
  // parser; inserts pos like best_match.
  struct Found {
    unsigned length;
    std::uint32_t distance;
  };
  unsigned find_matches(std::uint64_t pos, Found* out);
  // Inserts pos into the binary tree (inserted_ must be pos) and, with out, stores the
  // matches it passes of length above min_length, longer ones after shorter ones.
  unsigned tree_insert(std::uint64_t pos, Found* out, unsigned min_length);
  void parse_optimal(TokenSink* sink, bool final);
  // Parses up to segment_end (or a little past it, for a match that crosses it) with these
  // prices into out.
  // Returns the cost of the path taken, in bits under those prices.
  std::uint64_t parse_segment(std::uint64_t segment_end, const Prices& prices, TokenSink& out);
  // find_matches, kept for the passes after the first: they ask for the same positions in
  // the same order, and the tree they were found in has moved on.
  unsigned matches_at(std::uint64_t pos, Found* out);
  void emit_literal(std::uint64_t pos, TokenSink* sink);
  void emit_match(const Candidate& c, TokenSink* sink);
  int literal_price(std::uint64_t pos, const Prices& prices) const;
  const std::uint8_t* at(std::uint64_t pos) const { return window_.data() + (pos - base_); }

  ParserSettings settings_;
  unsigned max_bits_;
  std::uint32_t max_distance_ = 0;  // in bytes back
  std::vector<std::uint8_t> window_;
  std::uint64_t base_ = 0;      // absolute position of window_[0]
  std::uint64_t end_ = 0;       // absolute end of the data
  std::uint64_t pos_ = 0;       // next position to parse
  std::uint64_t inserted_ = 0;  // positions below this are in the hash tables
  std::uint64_t entry_start_ = 0;
  std::uint64_t floor_ = 0;  // no match source below this
  std::vector<std::uint32_t> head4_;
  std::vector<std::uint32_t> head3_;
  std::vector<std::uint32_t> head8_;
  std::vector<std::uint32_t> chain_;
  // Two children per window position (smaller suffix, larger suffix) when tree_depth is set.
  std::vector<std::uint32_t> tree_;
  ace::DistanceHistory history_;
  // One position of the optimal parser's shortest path.
  struct ParseNode {
    std::uint32_t cost;
    std::uint16_t length;  // of the step that reaches this node; 0 for a literal
    std::int16_t repeat;   // history slot of that step, -1 for a new distance
    std::uint16_t tail;    // nonzero: the step is a match of length - 1 - tail, one literal
                           // and tail bytes more at the same distance (repeat 0)
    std::uint32_t distance;
    ace::DistanceHistory history;  // after the step
  };
  std::vector<ParseNode> nodes_;
  std::vector<unsigned> steps_;
  struct MatchCache {
    std::vector<std::uint64_t> positions;
    std::vector<std::uint32_t> ends;  // of each position's matches in found
    std::vector<Found> found;
    std::size_t next = 0;
    bool recording = false;
    bool replaying = false;
  } cache_;
};

}  // namespace pmsfx::ace_encode
