// The best level's match finder: a binary search tree of the window's suffixes (each
// position's node has the earlier positions whose bytes sort below it on one side and those
// above on the other). One walk from the root of a position's 4-byte hash both finds its
// matches, longer ones at each step, and inserts the position as the new root, so that the
// nearest occurrences stay near the top. The walk visits at most tree_depth nodes; where it
// stops, the subtrees left behind are cut off.
#include <algorithm>

#include "archive/ace_encode_lz.h"
#include "archive/ace_encode_match.h"

namespace pmsfx::ace_encode {

unsigned LzEncoder::tree_insert(std::uint64_t pos, Found* out, unsigned min_length) {
  const std::uint8_t* cur = at(pos);
  const unsigned avail = static_cast<unsigned>(std::min<std::uint64_t>(end_ - pos, ace::kMaxMatch));
  const std::uint32_t cur32 = static_cast<std::uint32_t>(pos);
  const std::uint32_t mask = static_cast<std::uint32_t>(tree_.size() / 2 - 1);
  const std::uint64_t floor = std::max(floor_, base_);
  const std::uint64_t reach = std::min<std::uint64_t>(max_distance_, pos - floor);

  // The walk is a chain of dependent loads from memory the caches mostly lack; start the
  // first loads of the next positions' walks now (their roots, and the node and bytes the
  // root of the one after this names), so they overlap with this one.
  if (end_ - pos >= 12) {
    __builtin_prefetch(&head4_[hash4(cur + 2)]);
    const std::uint32_t next = head4_[hash4(cur + 1)];
    __builtin_prefetch(&tree_[2 * (next & mask)]);
    const std::uint32_t next_back = cur32 + 1 - next;
    if (next_back <= reach) __builtin_prefetch(cur + 1 - next_back);
  }
  std::uint32_t& root = head4_[hash4(cur)];
  std::uint32_t cand = root;
  root = cur32;
  head3_[hash3(cur)] = cur32;
  std::uint32_t* smaller = &tree_[2 * (cur32 & mask)];  // where the next smaller node goes
  std::uint32_t* larger = smaller + 1;
  unsigned smaller_len = 0, larger_len = 0;  // bytes every node on that side shares
  unsigned best = min_length;
  unsigned n = 0;
  for (unsigned depth = settings_.tree_depth;; --depth) {
    const std::uint32_t back = cur32 - cand;
    if (depth == 0 || back == 0 || back > reach) {
      *smaller = *larger = 0;
      break;
    }
    std::uint32_t* pair = &tree_[2 * (cand & mask)];
    const std::uint8_t* src = cur - back;
    unsigned len = std::min(smaller_len, larger_len);
    if (len < avail && src[len] == cur[len]) {
      // Measured from the first byte: a match reported is always real, even where a node
      // was inserted near the end of the data with a shorter limit than this walk's.
      len = match_length(cur, src, avail);
      if (len > best) {
        best = len;
        if (out) out[n++] = Found{len, back - 1};
      }
      if (len >= avail) {  // equal as far as we can see: this position replaces the node
        *smaller = pair[0];
        *larger = pair[1];
        break;
      }
    }
    if (len >= avail) {
      *smaller = pair[0];
      *larger = pair[1];
      break;
    }
    if (src[len] < cur[len]) {
      *smaller = cand;
      smaller = pair + 1;
      cand = *smaller;
      smaller_len = len;
    } else {
      *larger = cand;
      larger = pair;
      cand = *larger;
      larger_len = len;
    }
  }
  inserted_ = pos + 1;
  return n;
}

}  // namespace pmsfx::ace_encode
