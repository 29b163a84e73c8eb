// What the encoder's match finders share: unaligned loads, the hashes that index their
// tables and the length of a match.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "archive/ace_format.h"

namespace pmsfx::ace_encode {

inline constexpr unsigned kHash4Bits = 17;
inline constexpr unsigned kHash3Bits = 14;
inline constexpr unsigned kHash8Bits = 16;
// Bytes that must stand behind a position before it is parsed (the longest match, the
// lazy look-ahead and the 8-byte compare).
inline constexpr std::size_t kLookahead = ace::kMaxMatch + 16;
// Farthest back a 3-byte match may reach (its base is 3 up to d = 8191).
inline constexpr std::uint32_t kMaxDistance3 = 8192;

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

// Extra bits a new distance d carries.
inline unsigned extra_bits(std::uint32_t d) {
  return ace::distance_extra_bits(ace::distance_class(d));
}

}  // namespace pmsfx::ace_encode
