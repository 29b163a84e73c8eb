// The decoder's bit reader and Huffman tables (internal to the decoder).
//
// The stream is a sequence of 32-bit little-endian words, each consumed from its most
// significant bit down. The reader keeps at least 32 bits ready in a 64-bit register, so
// one refill covers a main symbol and its extra distance bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archive/ace_format.h"

namespace pmsfx {

class AceReader;

class BitReader {
 public:
  // Words come from the current header's data area (reader's read_data); null: none.
  void start_data(AceReader* reader = nullptr);
  // Words come from bytes in memory (a comment); not owned.
  void start_memory(const std::uint8_t* bytes, std::size_t n);

  // At least 32 bits ready afterwards.
  void refill() {
    if (count_ <= 32) {
      bits_ |= static_cast<std::uint64_t>(next_word()) << (32 - count_);
      count_ += 32;
    }
  }
  std::uint32_t peek(unsigned n) const { return static_cast<std::uint32_t>(bits_ >> (64 - n)); }
  void consume(unsigned n) {
    bits_ <<= n;
    count_ -= static_cast<int>(n);
  }
  // n (1..32) bits as a number.
  std::uint32_t get(unsigned n) {
    refill();
    std::uint32_t v = peek(n);
    consume(n);
    return v;
  }

  // The hot decoding loop keeps the register, its count and the input position in locals:
  // take them with cursor(), hand them back with set_cursor() before any other call.
  struct Cursor {
    std::uint64_t bits;
    int count;
    std::size_t in_pos;
  };
  Cursor cursor() const { return {bits_, count_, in_pos_}; }
  void set_cursor(const Cursor& c) {
    bits_ = c.bits;
    count_ = c.count;
    in_pos_ = c.in_pos;
  }
  const std::uint8_t* input() const { return in_; }
  std::size_t input_end() const { return in_end_; }

  std::uint32_t next_word() {
    if (in_end_ - in_pos_ < 4) fill();
    std::uint32_t w = ace::get32(in_ + in_pos_);
    in_pos_ += 4;
    return w;
  }

 private:
  void fill();

  static constexpr std::size_t kInputSize = 16384;
  std::uint8_t in_[kInputSize + 8] = {};
  std::size_t in_pos_ = 0;
  std::size_t in_end_ = 0;
  bool from_memory_ = false;
  bool exhausted_ = false;
  const std::uint8_t* memory_ = nullptr;
  AceReader* reader_ = nullptr;
  std::size_t memory_left_ = 0;
  std::uint64_t bits_ = 0;
  int count_ = 0;
};

// A decode table with its length array. entry[i] packs the symbol (low 9 bits) and its code
// length (bits 9-12) for the next `width` bits i.
struct HuffmanTable {
  std::uint16_t entry[1u << ace::kTableBits];  // slot -> symbol | length << 9
  std::uint8_t lengths[ace::kMainSymbols + 1];
};

inline constexpr unsigned kEntryLengthShift = 9;
inline constexpr std::uint16_t kEntrySymbolMask = 0x1FF;

// Builds table (width bits) from table.lengths[0..last]; false when the lengths overfill it.
bool build_table(HuffmanTable& table, unsigned last, unsigned width);

// Reads a code-length set for an alphabet with highest index max and builds its table.
bool read_code_length_set(BitReader& bits, HuffmanTable& table, unsigned max);

}  // namespace pmsfx
