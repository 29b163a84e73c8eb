// Bit reader input and the building of Huffman decode tables from code-length sets.
#include <algorithm>

#include "archive/ace_bits.h"
#include "archive/archive_reader.h"

namespace pmsfx {

using namespace ace;

// Clears the positions and the bit register, so nothing left from an earlier stream is decoded
// here. With a null reader, fill gets no bytes and supplies zeros.
void BitReader::start_data(AceReader* reader) {
  reader_ = reader;
  from_memory_ = false;
  exhausted_ = false;
  memory_ = nullptr;
  memory_left_ = 0;
  in_pos_ = in_end_ = 0;
  bits_ = 0;
  count_ = 0;
}

// start_data must run first, since it clears the fields set below. Only the pointer is kept, so
// the bytes must stay valid while fill still copies from them.
void BitReader::start_memory(const std::uint8_t* bytes, std::size_t n) {
  start_data();
  from_memory_ = true;
  memory_ = bytes;
  memory_left_ = n;
}

// Moves the unread tail to the front and reads more. Past the end of the data the words
// read as zeros; a valid stream never consumes them.
void BitReader::fill() {
  std::size_t tail = in_end_ - in_pos_;
  std::memmove(in_, in_ + in_pos_, tail);
  in_pos_ = 0;
  in_end_ = tail;
  if (!exhausted_) {
    std::size_t room = kInputSize - in_end_;
    std::size_t got;
    if (from_memory_) {
      got = std::min(room, memory_left_);
      std::memcpy(in_ + in_end_, memory_, got);
      memory_ += got;
      memory_left_ -= got;
    } else {
      got = reader_ ? reader_->read_data(in_ + in_end_, room) : 0;
    }
    in_end_ += got;
    if (got == 0) exhausted_ = true;
  }
  // A last tail of 1 byte gets 3 zero bytes, so a whole word can be taken.
  if (in_end_ < 4) {
    std::memset(in_ + in_end_, 0, 4 - in_end_);
    in_end_ = 4;
  }
}

// Gives slots to the shortest codes first. Lengths 1, 2, 2 for symbols 0, 1, 2 at width 11 give
// symbol 0 slots 0..1023, symbol 1 1024..1535 and symbol 2 1536..2047.
bool build_table(HuffmanTable& table, unsigned last, unsigned width) {
  std::uint8_t keys[kMainSymbols + 1];
  std::uint16_t symbols[kMainSymbols + 1];
  std::memcpy(keys, table.lengths, last + 1);
  sort_code_lengths(keys, symbols, last);
  // The zero ends the count below even when every length is nonzero.
  keys[last + 1] = 0;
  unsigned used = 0;
  while (keys[used] != 0) ++used;
  // A lone symbol is consumed as one bit, but keys keeps its sent length, which still sets the
  // span. With no nonzero length the key is 0 and the span is the whole table.
  if (used < 2) {
    table.lengths[symbols[0]] = 1;
    if (used == 0) used = 1;
  }
  const std::uint32_t size = 1u << width;
  auto packed = [&](std::uint16_t sym) {
    unsigned len = std::min<unsigned>(table.lengths[sym], kTableBits);
    return static_cast<std::uint16_t>(sym | (len << kEntryLengthShift));
  };
  std::uint32_t next = 0;
  for (unsigned i = used; i-- > 0 && next < size;) {
    if (keys[i] > width) return false;
    std::uint32_t span = 1u << (width - keys[i]);
    if (next + span > size) return false;
    std::fill_n(table.entry + next, span, packed(symbols[i]));
    next += span;
  }
  // Slots an incomplete code leaves free decode as symbol 0.
  std::fill(table.entry + next, table.entry + size, packed(0));
  return true;
}

bool read_code_length_set(BitReader& bits, HuffmanTable& table, unsigned max) {
  std::fill_n(table.lengths, max, 0);

  unsigned last = bits.get(kSetLastBits);
  if (last > max) last = max;
  const unsigned offset = bits.get(kSetOffsetBits);
  const unsigned high = bits.get(kSetHighBits);

  HuffmanTable code;
  for (unsigned i = 0; i <= high; ++i)
    code.lengths[i] = static_cast<std::uint8_t>(bits.get(kCodeLengthLengthBits));
  if (!build_table(code, high, kCodeLengthTableBits)) return false;

  unsigned j = 0;
  while (j <= last) {
    bits.refill();
    std::uint16_t e = code.entry[bits.peek(kCodeLengthTableBits)];
    unsigned s = e & kEntrySymbolMask;
    bits.consume(e >> kEntryLengthShift);
    // When high is 0 no symbol is below it, so everything is a zero run and all lengths stay 0.
    if (s < high) {
      table.lengths[j++] = static_cast<std::uint8_t>(s);
    } else {
      unsigned run = bits.get(kZeroRunBits) + kZeroRunMin;
      while (run-- > 0 && j <= last) table.lengths[j++] = 0;
    }
  }
  // Works upward in place, as each step needs the finished previous value: with high 5, the values
  // 3, 4, 0 become 3, 2, 2. High 0 is left out because it cannot be a modulus.
  if (high != 0)
    for (unsigned i = 1; i <= last; ++i)
      table.lengths[i] =
          static_cast<std::uint8_t>((table.lengths[i] + table.lengths[i - 1]) % high);
  for (unsigned i = 0; i <= last; ++i)
    if (table.lengths[i] != 0)
      table.lengths[i] = static_cast<std::uint8_t>(table.lengths[i] + offset);
  return build_table(table, last, kTableBits);
}

}  // namespace pmsfx
