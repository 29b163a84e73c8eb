// The ACE archive format as this system reads and writes it: header layouts, flags,
// the compressed stream's alphabets and rules, and the archive CRC. The decoder and the
// encoder share this header and nothing else, so both sides agree on every bit here.
//
// Layout of an archive: a sequence of header blocks, each optionally followed by a data
// area. Every integer is little-endian.
//
//   block offset 0  u16  header CRC: low 16 bits of archive_crc over the header body
//                2  u16  header size: length of the body, which starts at offset 4
//                4  u8   header type
//                5  u16  header flags
//                7  u32  data size (only with kHdrHasDataSize): bytes of data after the body
//
// Compressed stream (type kMethodLz77): 32-bit little-endian words, each consumed from its
// most significant bit down. It is a sequence of blocks:
//
//   block      := main_set length_set count:15 symbol*count
//   set        := last:9 offset:4 high:4 cl_len:3 * (high+1) coded_lengths
//   symbol     := main_code [extra distance bits] length_code   (for a match)
//               | main_code                                      (for a literal)
//
// A code-length set codes the lengths of symbols 0..last (last capped at the alphabet's
// highest index). The code-length code has the symbols 0..high with 3-bit lengths; symbol
// s < high is a value, symbol high is a zero run of 4 + next 4 bits values. When high is
// not 0, the values are differences: value[i] = (value[i] + value[i-1]) mod high for
// i >= 1, so a zero repeats the previous value. Finally every nonzero value gets offset
// added and becomes the code length.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pmsfx::ace {

// ---- Little-endian fields -------------------------------------------------------------

inline std::uint16_t get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// ---- Header blocks ----------------------------------------------------------------------

// Offsets from a block's first byte.
inline constexpr std::size_t kHeaderCrcOffset = 0;
inline constexpr std::size_t kHeaderSizeOffset = 2;
inline constexpr std::size_t kHeaderBodyOffset = 4;  // the body (covered by the CRC) starts here
inline constexpr std::size_t kHeaderTypeOffset = 4;
inline constexpr std::size_t kHeaderFlagsOffset = 5;
inline constexpr std::size_t kHeaderDataSizeOffset = 7;
inline constexpr std::size_t kHeaderPrefixSize = 4;  // CRC and size, in front of the body

// Header types.
inline constexpr std::uint8_t kTypeMain = 0;
inline constexpr std::uint8_t kTypeFile = 1;

// Header flags.
inline constexpr std::uint16_t kHdrHasDataSize = 0x0001;    // HDR_HAS_DATA_SIZE
inline constexpr std::uint16_t kHdrHasComment = 0x0002;     // HDR_HAS_COMMENT
inline constexpr std::uint16_t kHdrMultiVolume = 0x0800;    // HDR_MULTI_VOLUME (main)
inline constexpr std::uint16_t kHdrAuthVerify = 0x1000;     // HDR_AUTH_VERIFY (main)
inline constexpr std::uint16_t kHdrContinuesNext = 0x2000;  // HDR_CONTINUES_NEXT (file)
inline constexpr std::uint16_t kHdrEncrypted = 0x4000;      // HDR_ENCRYPTED (file)
inline constexpr std::uint16_t kHdrSolid = 0x8000;          // HDR_SOLID (main)

// Main header (type 0), offsets from the block's first byte.
inline constexpr char kSignature[] = "**ACE**";
inline constexpr std::size_t kSignatureSize = 7;
inline constexpr std::size_t kMainSignatureOffset = 7;
inline constexpr std::size_t kMainVersionExtractOffset = 14;
inline constexpr std::size_t kMainVersionCreatedOffset = 15;
inline constexpr std::size_t kMainHostOffset = 16;
inline constexpr std::size_t kMainVolumeOffset = 17;
inline constexpr std::size_t kMainTimeOffset = 18;  // DOS date (high 16) and time (low 16)
inline constexpr std::size_t kMainReserved1Offset = 22;
inline constexpr std::size_t kMainReserved2Offset = 24;
inline constexpr std::size_t kMainReserved3Offset = 26;
inline constexpr std::size_t kMainAvLengthOffset = 30;  // length n of the verification text
inline constexpr std::size_t kMainAvOffset = 31;        // n bytes, then comment size and comment
inline constexpr std::size_t kMainFixedSize = 31;       // block bytes in front of the text

// File header (type 1), offsets from the block's first byte. Every file header has
// kHdrHasDataSize; its data size is the packed size.
inline constexpr std::size_t kFilePackedSizeOffset = 7;
inline constexpr std::size_t kFileOriginalSizeOffset = 11;
inline constexpr std::size_t kFileTimeOffset = 15;  // DOS date (high 16) and time (low 16)
inline constexpr std::size_t kFileAttributesOffset = 19;
inline constexpr std::size_t kFileCrcOffset = 23;  // archive_crc of the uncompressed data
inline constexpr std::size_t kFileMethodOffset = 27;
inline constexpr std::size_t kFileQualityOffset = 28;
inline constexpr std::size_t kFileParameterOffset = 29;  // low 4 bits: dictionary exponent - 10
inline constexpr std::size_t kFileReservedOffset = 31;
inline constexpr std::size_t kFileNameLengthOffset = 33;
inline constexpr std::size_t kFileNameOffset = 35;  // k bytes, then comment size and comment
inline constexpr std::size_t kFileFixedSize = 35;   // block bytes in front of the name

// OS/2 attribute bit of a directory entry.
inline constexpr std::uint32_t kAttrDirectory = 0x10;

// Body bytes the reader keeps of one header; the rest is covered by the CRC only.
inline constexpr std::size_t kHeaderBufferSize = 2040;
// Piece size for reading header tails and for the signature search.
inline constexpr std::size_t kScratchSize = 1024;
// The signature search looks at no more than this many bytes of the window.
inline constexpr std::size_t kSearchLimit = 65536;
// Compressed comment bytes the comment decoder uses at most.
inline constexpr std::size_t kMaxCommentInput = 4096;

// Compression types (file header offset 27).
inline constexpr std::uint8_t kMethodStored = 0;
inline constexpr std::uint8_t kMethodLz77 = 1;

// Dictionary: 2^E bytes, E from the parameter's low 4 bits + 10.
inline constexpr unsigned kDictBitsBase = 10;
inline constexpr unsigned kDictBitsMin = 10;
inline constexpr unsigned kDictBitsMax = 20;  // 1 MiB, the largest the reader allocates
inline constexpr std::uint16_t kDictParameterMask = 0x000F;
inline constexpr unsigned dict_bits_of_parameter(std::uint16_t parameter) {
  return (parameter & kDictParameterMask) + kDictBitsBase;
}
inline constexpr std::uint16_t parameter_of_dict_bits(unsigned bits) {
  return static_cast<std::uint16_t>((bits - kDictBitsBase) & kDictParameterMask);
}

// DOS date/time packing as stored in the headers.
inline constexpr std::uint16_t dos_time_of(std::uint32_t date_time) {
  return static_cast<std::uint16_t>(date_time & 0xFFFF);
}
inline constexpr std::uint16_t dos_date_of(std::uint32_t date_time) {
  return static_cast<std::uint16_t>(date_time >> 16);
}

// ---- Compressed stream ------------------------------------------------------------------

// Main alphabet: literals, repeat distances, distance classes.
inline constexpr unsigned kMainSymbols = 283;
inline constexpr unsigned kMainMaxIndex = 282;
inline constexpr unsigned kLiteralCount = 256;
inline constexpr unsigned kRepeatFirst = 256;  // 256..259: reuse history entry 0..3 back
inline constexpr unsigned kRepeatCount = 4;
inline constexpr unsigned kClassFirst = 260;  // 260..282: new distance of class 0..22
inline constexpr unsigned kClassCount = 23;

// Match-length alphabet: length minus base.
inline constexpr unsigned kLengthSymbols = 256;
inline constexpr unsigned kLengthMaxIndex = 255;

// Both alphabets' decode tables are indexed by the next 11 bits; code lengths 1..11.
inline constexpr unsigned kTableBits = 11;
inline constexpr unsigned kMaxCodeLength = 11;

// Code-length code: symbols 0..high (high <= 15), lengths 0..7 sent in 3 bits each, table
// indexed by 7 bits. Symbol high is the zero run.
inline constexpr unsigned kCodeLengthTableBits = 7;
inline constexpr unsigned kCodeLengthMaxSymbols = 16;
inline constexpr unsigned kCodeLengthMaxHigh = 15;
inline constexpr unsigned kCodeLengthLengthBits = 3;
inline constexpr unsigned kCodeLengthMaxLength = 7;

// Fields of a code-length set.
inline constexpr unsigned kSetLastBits = 9;
inline constexpr unsigned kSetOffsetBits = 4;
inline constexpr unsigned kSetHighBits = 4;
inline constexpr unsigned kZeroRunBits = 4;
inline constexpr unsigned kZeroRunMin = 4;  // run = 4 + next 4 bits
inline constexpr unsigned kZeroRunMax = 19;

// Main symbols per block, sent in 15 bits.
inline constexpr unsigned kBlockCountBits = 15;
inline constexpr unsigned kMaxBlockSymbols = 32767;

// Match lengths: length symbol + base, 2..259.
inline constexpr unsigned kMinMatch = 2;
inline constexpr unsigned kMaxMatch = 259;
inline constexpr unsigned kMaxLengthSymbol = 255;

// Repeat-distance history.
inline constexpr unsigned kHistorySize = 4;

// Distances: the stored distance d copies from d + 1 bytes back.
// Class c <= 1 is d = c; class c >= 2 is d = 2^(c-1) + (c-1 extra bits), so c is the
// bit width of d. Class 22 carries 21 extra bits.
inline constexpr unsigned kMaxExtraBits = 21;
inline constexpr std::uint32_t kMaxDistance = (1u << 22) - 1;
inline constexpr unsigned distance_class(std::uint32_t d) {
  return static_cast<unsigned>(std::bit_width(d));
}
inline constexpr unsigned distance_extra_bits(unsigned cls) { return cls <= 1 ? 0 : cls - 1; }
inline constexpr std::uint32_t distance_class_base(unsigned cls) {
  return cls <= 1 ? cls : (1u << (cls - 1));
}
// Base of the match length after a new distance d.
inline constexpr unsigned match_base_for_distance(std::uint32_t d) {
  return d <= 255 ? 2 : (d <= 8191 ? 3 : 4);
}
// Base of the match length after repeat symbol 256 + r.
inline constexpr unsigned match_base_for_repeat(unsigned r) { return r <= 1 ? 2 : 3; }

// The repeat-distance history: four distances and the index of the most recent one.
struct DistanceHistory {
  std::uint32_t dist[kHistorySize] = {0, 0, 0, 0};
  unsigned index = 0;

  // Distance r entries back (0 = most recent), without changing anything.
  std::uint32_t peek(unsigned r) const { return dist[(index - r) & 3]; }
  // Repeat symbol 256 + r: the used distance moves to the front, the more recent ones
  // shift back by one. Returns the distance.
  std::uint32_t use(unsigned r) {
    std::uint32_t d = dist[(index - r) & 3];
    for (unsigned k = r; k-- > 0;) dist[(index - k - 1) & 3] = dist[(index - k) & 3];
    dist[index & 3] = d;
    return d;
  }
  // A new distance becomes the most recent.
  void push(std::uint32_t d) {
    index = (index + 1) & 3;
    dist[index] = d;
  }
};

// ---- Code assignment --------------------------------------------------------------------

// Sorts the pairs (keys[i], symbols[i]) for i = 0..last by key, descending, with this exact
// quicksort: ties stay where it leaves them, and that order decides the codes.
inline void sort_code_lengths_range(std::uint8_t* keys, std::uint16_t* symbols, int left,
                                    int right) {
  auto swap_at = [&](int a, int b) {
    std::uint8_t k = keys[a];
    keys[a] = keys[b];
    keys[b] = k;
    std::uint16_t s = symbols[a];
    symbols[a] = symbols[b];
    symbols[b] = s;
  };
  int lo = left, hi = right;
  const std::uint8_t pivot = keys[right];
  do {
    while (keys[lo] > pivot) ++lo;
    while (keys[hi] < pivot) --hi;
    if (lo > hi) break;
    swap_at(lo, hi);
    ++lo;
    --hi;
  } while (lo < hi);
  if (left < hi) {
    if (left < hi - 1)
      sort_code_lengths_range(keys, symbols, left, hi);
    else if (keys[left] < keys[hi])
      swap_at(left, hi);
  }
  if (lo < right) {
    if (lo < right - 1)
      sort_code_lengths_range(keys, symbols, lo, right);
    else if (keys[lo] < keys[right])
      swap_at(lo, right);
  }
}

// Fills symbols with 0..last and sorts (keys, symbols) as the decoder does.
inline void sort_code_lengths(std::uint8_t* keys, std::uint16_t* symbols, unsigned last) {
  for (unsigned i = 0; i <= last; ++i) symbols[i] = static_cast<std::uint16_t>(i);
  if (last > 0) sort_code_lengths_range(keys, symbols, 0, static_cast<int>(last));
}

// The codes the decoder's table gives to lengths[0..last] for a table of `bits` bits.
// Shorter codes take the lower table slots; among equal lengths the symbol the sort leaves
// later gets the smaller code. When fewer than two lengths are nonzero, the first symbol in
// sorted order is decoded with one bit (code 0, length 1) and the others never occur.
// Writers take note: such a lone symbol fills only 2^(bits - its length) slots from slot 0,
// so send it with length 1 (half the table) for its one bit to decide alone.
// codes[s] holds the code's bits (most significant first, in code_lengths[s] bits); symbols
// without a code get length 0. False when the lengths overfill the table (the decoder
// refuses such a set), true otherwise; an incomplete set is accepted.
inline bool assign_codes(const std::uint8_t* lengths, unsigned last, unsigned bits,
                         std::uint16_t* codes, std::uint8_t* code_lengths) {
  std::uint8_t keys[kMainSymbols + 1];
  std::uint16_t symbols[kMainSymbols + 1];
  if (last >= kMainSymbols) return false;
  std::memcpy(keys, lengths, last + 1);
  sort_code_lengths(keys, symbols, last);
  keys[last + 1] = 0;
  unsigned used = 0;
  while (used <= last && keys[used] != 0) ++used;
  for (unsigned i = 0; i <= last; ++i) {
    codes[i] = 0;
    code_lengths[i] = 0;
  }
  if (used < 2) {
    codes[symbols[0]] = 0;
    code_lengths[symbols[0]] = 1;
    return used == 0 || keys[0] <= bits;
  }
  const std::uint32_t size = 1u << bits;
  std::uint32_t next = 0;
  for (unsigned i = used; i-- > 0 && next < size;) {
    if (keys[i] > bits) return false;
    std::uint32_t span = 1u << (bits - keys[i]);
    if (next + span > size) return false;
    codes[symbols[i]] = static_cast<std::uint16_t>(next >> (bits - keys[i]));
    code_lengths[symbols[i]] = keys[i];
    next += span;
  }
  return true;
}

// ---- Comments ---------------------------------------------------------------------------

// A comment is: length:15, a main-alphabet code-length set, then main symbols until length
// bytes exist. Symbol s > 255 copies s - 254 bytes (2..28) from the position found in a
// 511-entry table indexed by the sum of the two bytes written last.
inline constexpr unsigned kCommentLengthBits = 15;
inline constexpr unsigned kCommentHashSize = 511;
inline constexpr unsigned kCommentCopyBias = 254;

// ---- Archive CRC ------------------------------------------------------------------------

// CRC-32 with the reflected polynomial 0xEDB88320, start value 0xFFFFFFFF and no final
// inversion: the complement of the common CRC-32. "123456789" gives 0x340BC6D9, no bytes
// 0xFFFFFFFF. Headers store its low 16 bits (header_crc).
inline constexpr std::uint32_t kCrcPolynomial = 0xEDB88320u;
inline constexpr std::uint32_t kCrcStart = 0xFFFFFFFFu;

struct CrcTables {
  std::uint32_t t[16][256];
};

inline constexpr CrcTables make_crc_tables() {
  CrcTables tables{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kCrcPolynomial : c >> 1;
    tables.t[0][i] = c;
  }
  for (std::uint32_t i = 0; i < 256; ++i)
    for (int s = 1; s < 16; ++s)
      tables.t[s][i] = (tables.t[s - 1][i] >> 8) ^ tables.t[0][tables.t[s - 1][i] & 0xFF];
  return tables;
}

inline constexpr CrcTables kCrcTables = make_crc_tables();

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PMSFX_ACE_CRC_FOLD 1
// Folds len bytes (a multiple of 64, at least 64) into the CRC register with carry-less
// multiplication: the same value as the table, four to five times as fast.
__attribute__((target("pclmul,sse4.1"))) inline std::uint32_t crc_fold(const std::uint8_t* buf,
                                                                       std::size_t len,
                                                                       std::uint32_t crc) {
  alignas(16) static const std::uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
  alignas(16) static const std::uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
  alignas(16) static const std::uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
  alignas(16) static const std::uint64_t poly[] = {0x01db710641, 0x01f7011641};
  __m128i x0, x1, x2, x3, x4, x5, x6, x7, x8, y5, y6, y7, y8;
  x1 = _mm_loadu_si128((const __m128i*)(buf + 0x00));
  x2 = _mm_loadu_si128((const __m128i*)(buf + 0x10));
  x3 = _mm_loadu_si128((const __m128i*)(buf + 0x20));
  x4 = _mm_loadu_si128((const __m128i*)(buf + 0x30));
  x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(crc)));
  x0 = _mm_load_si128((const __m128i*)k1k2);
  buf += 64;
  len -= 64;
  while (len >= 64) {
    x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x6 = _mm_clmulepi64_si128(x2, x0, 0x00);
    x7 = _mm_clmulepi64_si128(x3, x0, 0x00);
    x8 = _mm_clmulepi64_si128(x4, x0, 0x00);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x2 = _mm_clmulepi64_si128(x2, x0, 0x11);
    x3 = _mm_clmulepi64_si128(x3, x0, 0x11);
    x4 = _mm_clmulepi64_si128(x4, x0, 0x11);
    y5 = _mm_loadu_si128((const __m128i*)(buf + 0x00));
    y6 = _mm_loadu_si128((const __m128i*)(buf + 0x10));
    y7 = _mm_loadu_si128((const __m128i*)(buf + 0x20));
    y8 = _mm_loadu_si128((const __m128i*)(buf + 0x30));
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), y5);
    x2 = _mm_xor_si128(_mm_xor_si128(x2, x6), y6);
    x3 = _mm_xor_si128(_mm_xor_si128(x3, x7), y7);
    x4 = _mm_xor_si128(_mm_xor_si128(x4, x8), y8);
    buf += 64;
    len -= 64;
  }
  x0 = _mm_load_si128((const __m128i*)k3k4);
  x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
  x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
  x1 = _mm_xor_si128(_mm_xor_si128(x1, x2), x5);
  x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
  x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
  x1 = _mm_xor_si128(_mm_xor_si128(x1, x3), x5);
  x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
  x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
  x1 = _mm_xor_si128(_mm_xor_si128(x1, x4), x5);
  while (len >= 16) {
    x2 = _mm_loadu_si128((const __m128i*)buf);
    x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x2), x5);
    buf += 16;
    len -= 16;
  }
  x2 = _mm_clmulepi64_si128(x1, x0, 0x10);
  x3 = _mm_setr_epi32(~0, 0, ~0, 0);
  x1 = _mm_srli_si128(x1, 8);
  x1 = _mm_xor_si128(x1, x2);
  x0 = _mm_loadl_epi64((const __m128i*)k5k0);
  x2 = _mm_srli_si128(x1, 4);
  x1 = _mm_and_si128(x1, x3);
  x1 = _mm_clmulepi64_si128(x1, x0, 0x00);
  x1 = _mm_xor_si128(x1, x2);
  x0 = _mm_load_si128((const __m128i*)poly);
  x2 = _mm_and_si128(x1, x3);
  x2 = _mm_clmulepi64_si128(x2, x0, 0x10);
  x2 = _mm_and_si128(x2, x3);
  x2 = _mm_clmulepi64_si128(x2, x0, 0x00);
  x1 = _mm_xor_si128(x1, x2);
  return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

inline bool crc_fold_available() {
  static const bool available =
      __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return available;
}
#endif

// crc = (crc >> 8) ^ table[(crc ^ byte) & 0xFF] over every byte, sixteen bytes at a time
// (long runs folded with carry-less multiplication where the processor has it).
inline std::uint32_t archive_crc(std::uint32_t crc, const void* data, std::size_t n) {
  const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
#ifdef PMSFX_ACE_CRC_FOLD
  if (n >= 64 && crc_fold_available()) {
    std::size_t folded = n & ~std::size_t{63};
    crc = crc_fold(p, folded, crc);
    p += folded;
    n -= folded;
  }
#endif
  const auto& t = kCrcTables.t;
  while (n >= 16) {
    std::uint32_t a = crc ^ get32(p);
    std::uint32_t b = get32(p + 4);
    std::uint32_t c = get32(p + 8);
    std::uint32_t d = get32(p + 12);
    crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
          t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
          t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
          t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
    p += 16;
    n -= 16;
  }
  while (n >= 8) {
    std::uint32_t a = crc ^ get32(p);
    std::uint32_t b = get32(p + 4);
    crc = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^
          t[3][b & 0xFF] ^ t[2][(b >> 8) & 0xFF] ^ t[1][(b >> 16) & 0xFF] ^ t[0][b >> 24];
    p += 8;
    n -= 8;
  }
  while (n--) crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
  return crc;
}

// The 16-bit header CRC of a header body (the bytes from block offset 4 on).
inline std::uint16_t header_crc(const void* body, std::size_t n) {
  return static_cast<std::uint16_t>(archive_crc(kCrcStart, body, n) & 0xFFFF);
}

}  // namespace pmsfx::ace
