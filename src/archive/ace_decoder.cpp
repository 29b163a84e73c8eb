#include "archive/ace_decoder.h"

#include <algorithm>
#include <new>

#include "archive/ace_bits.h"
#include "archive/archive_reader.h"
#include "common/messages.h"

namespace pmsfx {

using namespace ace;

struct EntryState {
  std::uint32_t remaining_size = 0;
  unsigned block_symbols = 0;
  DistanceHistory history;
  bool first_entry = false;
  std::uint32_t crc = kCrcStart;
  std::uint8_t method = 0;
};

struct DecoderState {
  EntryState entry;
  BitReader bits;
  HuffmanTable main_table;
  HuffmanTable length_table;
};

namespace {

// Reads the two code-length sets and the symbol count that start a block.
bool start_block(DecoderState& s) {
  if (!read_code_length_set(s.bits, s.main_table, kMainMaxIndex)) return false;
  if (!read_code_length_set(s.bits, s.length_table, kLengthMaxIndex)) return false;
  s.entry.block_symbols = s.bits.get(kBlockCountBits);
  return true;
}

// Bytes a fast copy may write past a match's end.
constexpr std::uint32_t kCopySlack = 16;

// Copies len bytes from `distance` bytes back (distance >= 1), forwards, so an overlapping
// source repeats what was just written. Away from the buffer's end the copy moves 16 or 8
// bytes at a time and may write up to 15 bytes past the match: those positions are the next
// ones to be written, and the buffer is twice the dictionary, so no stream that keeps to
// its dictionary can read them before they are.
inline std::uint32_t copy_match(std::uint8_t* dict, std::uint32_t size, std::uint32_t mask,
                                std::uint32_t pos, std::uint32_t distance, unsigned len) {
  std::uint32_t src = (pos - distance) & mask;
  constexpr std::uint32_t kFar = kMaxMatch + kCopySlack;
  if (src < size - kFar && pos < size - kFar) {
    std::uint8_t* d = dict + pos;
    const std::uint8_t* s = dict + src;
    const std::uint32_t gap = pos - src;  // distances beyond the buffer wrap around it
    if (gap >= 16 || src > pos) {
      // Every piece is read before it can have been overwritten.
      for (unsigned i = 0; i < len; i += 16) {
        std::uint8_t v[16];
        std::memcpy(v, s + i, 16);
        std::memcpy(d + i, v, 16);
      }
    } else if (gap >= 8) {
      for (unsigned i = 0; i < len; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, s + i, 8);
        std::memcpy(d + i, &v, 8);
      }
    } else if (gap == 1) {
      std::memset(d, *s, len);
    } else {
      for (unsigned i = 0; i < len; ++i) d[i] = s[i];
    }
    return pos + len;
  }
  for (unsigned i = 0; i < len; ++i) {
    dict[pos] = dict[src];
    pos = (pos + 1) & mask;
    src = (src + 1) & mask;
  }
  return pos;
}

// Decodes symbols into the dictionary until at least limit bytes exist; false when a block's
// tables are invalid. The bit register, its count and the input position live in locals
// here; a refill takes the next 32-bit word straight from the input buffer and goes
// through the reader only when the buffer runs dry.
bool decode_symbols(DecoderState& s, Dictionary& dictionary, std::uint32_t limit,
                    std::uint32_t& produced) {
  std::uint8_t* const dict = dictionary.bytes.get();
  const std::uint32_t size = dictionary.size;
  const std::uint32_t mask = dictionary.mask;
  std::uint32_t pos = dictionary.position;
  std::uint32_t done = produced;
  BitReader& br = s.bits;
  EntryState& e = s.entry;
  const std::uint16_t* main_entry = s.main_table.entry;
  const std::uint16_t* length_entry = s.length_table.entry;
  unsigned block_symbols = e.block_symbols;
  bool ok = true;

  BitReader::Cursor c = br.cursor();
  std::uint64_t bits = c.bits;
  int count = c.count;
  const std::uint8_t* in = br.input() + c.in_pos;
  const std::uint8_t* end = br.input() + br.input_end();
  auto save = [&] { br.set_cursor({bits, count, static_cast<std::size_t>(in - br.input())}); };
  auto load = [&] {
    c = br.cursor();
    bits = c.bits;
    count = c.count;
    in = br.input() + c.in_pos;
    end = br.input() + br.input_end();
  };
  auto refill = [&] {
    if (count <= 32) {
      std::uint32_t w;
      if (end - in >= 4) {
        w = get32(in);
        in += 4;
      } else {
        save();
        w = br.next_word();
        load();
      }
      bits |= static_cast<std::uint64_t>(w) << (32 - count);
      count += 32;
    }
  };
  auto peek = [&](unsigned n) { return static_cast<std::uint32_t>(bits >> (64 - n)); };
  auto consume = [&](unsigned n) {
    bits <<= n;
    count -= static_cast<int>(n);
  };

  while (done < limit) {
    if (block_symbols == 0) {
      save();
      e.block_symbols = 0;
      if (!start_block(s)) {
        ok = false;
        load();
        break;
      }
      block_symbols = e.block_symbols;
      load();
    }
    refill();
    std::uint16_t m = main_entry[peek(kTableBits)];
    consume(m >> kEntryLengthShift);
    block_symbols = (block_symbols - 1) & kMaxBlockSymbols;
    unsigned sym = m & kEntrySymbolMask;
    if (sym < kLiteralCount) {
      dict[pos] = static_cast<std::uint8_t>(sym);
      pos = (pos + 1) & mask;
      ++done;
      // Literals come in runs: take a second one from the bits already in the register.
      if (count >= static_cast<int>(kTableBits) && block_symbols != 0 && done < limit) {
        m = main_entry[peek(kTableBits)];
        sym = m & kEntrySymbolMask;
        if (sym < kLiteralCount) {
          consume(m >> kEntryLengthShift);
          block_symbols = (block_symbols - 1) & kMaxBlockSymbols;
          dict[pos] = static_cast<std::uint8_t>(sym);
          pos = (pos + 1) & mask;
          ++done;
        }
      }
      continue;
    }
    std::uint32_t d;
    unsigned base;
    if (sym < kClassFirst) {
      unsigned r = sym - kRepeatFirst;
      d = e.history.use(r);
      base = match_base_for_repeat(r);
    } else {
      unsigned cls = sym - kClassFirst;
      if (cls <= 1) {
        d = cls;
      } else {
        unsigned extra = cls - 1;
        d = (1u << extra) + peek(extra);
        consume(extra);
      }
      e.history.push(d);
      base = match_base_for_distance(d);
    }
    refill();
    std::uint16_t l = length_entry[peek(kTableBits)];
    consume(l >> kEntryLengthShift);
    unsigned len = (l & kEntrySymbolMask) + base;
    pos = copy_match(dict, size, mask, pos, d + 1, len) & mask;
    done += len;
  }
  save();
  e.block_symbols = block_symbols;
  dictionary.position = pos;
  produced = done;
  return ok;
}

std::size_t decode_lz77(DecoderState& s, Dictionary& dictionary, std::uint8_t* buffer,
                        std::size_t capacity) {
  EntryState& e = s.entry;
  capacity = std::min<std::size_t>(capacity, dictionary.size);
  const std::uint32_t start = dictionary.position;
  std::uint32_t produced = 0;
  std::uint32_t limit = capacity > kMaxMatch ? static_cast<std::uint32_t>(capacity - kMaxMatch) : 1;
  limit = std::min(limit, e.remaining_size);
  if (e.remaining_size > 0 && limit != 0) {
    if (!decode_symbols(s, dictionary, limit, produced)) produced = limit;
  }
  // A damaged stream's last match may run past the entry's end: never return more than
  // the entry holds, so the count of bytes left cannot wrap.
  produced = std::min(produced, e.remaining_size);
  std::uint32_t first = std::min(produced, dictionary.size - start);
  std::memcpy(buffer, dictionary.bytes.get() + start, first);
  std::memcpy(buffer + first, dictionary.bytes.get(), produced - first);
  e.remaining_size -= produced;
  return produced;
}

std::size_t decode_stored(DecoderState& s, Dictionary& dictionary, AceReader& reader,
                          std::uint8_t* buffer, std::size_t capacity) {
  EntryState& e = s.entry;
  std::size_t total = 0;
  while (total < capacity && total < e.remaining_size) {
    std::size_t piece =
        std::min<std::size_t>({kScratchSize, capacity - total, e.remaining_size - total});
    std::size_t got = reader.read_data(buffer + total, piece);
    if (got == 0) break;
    total += got;
  }
  e.remaining_size -= static_cast<std::uint32_t>(total);
  // Stored bytes enter the dictionary too, for a later solid entry.
  std::uint32_t pos = dictionary.position;
  for (std::size_t done = 0; done < total;) {
    std::size_t piece = std::min<std::size_t>(total - done, dictionary.size - pos);
    std::memcpy(dictionary.bytes.get() + pos, buffer + done, piece);
    done += piece;
    pos = (pos + static_cast<std::uint32_t>(piece)) & dictionary.mask;
  }
  dictionary.position = pos;
  return total;
}

}  // namespace

AceDecoder::AceDecoder(AceReader& reader, unsigned dictionary_bits_limit)
    : reader_(reader), bits_limit_(dictionary_bits_limit), state_(new DecoderState()) {}

AceDecoder::~AceDecoder() = default;

void AceDecoder::start() {
  Dictionary& dictionary = dictionary_;
  unsigned top = std::min<unsigned>(bits_limit_, kDictBitsMax);
  dictionary.bytes.reset();
  for (unsigned bits = top; bits >= kDictBitsMin; --bits) {
    // Twice the dictionary, so fast match copies may run a few bytes ahead (copy_match);
    // zeroed, so a damaged stream that reaches back past the data reads the same every time.
    std::size_t bytes_size = std::size_t{2} << bits;
    std::uint8_t* bytes = new (std::nothrow) std::uint8_t[bytes_size]();
    if (bytes) {
      dictionary.bytes.reset(bytes);
      dictionary.bits = bits;
      dictionary.size = static_cast<std::uint32_t>(bytes_size);
      dictionary.mask = dictionary.size - 1;
      break;
    }
  }
  dictionary.position = 0;
  if (!dictionary.bytes) {
    dictionary.bits = dictionary.size = dictionary.mask = 0;
    reader_.control().set(ArchiveStatus::kNoMemory);
  }
  state_->entry.first_entry = true;
}

void AceDecoder::start_entry() {
  DecoderState& s = *state_;
  EntryState& e = s.entry;
  const ArchiveHeader& header = reader_.header();
  const FileHeaderFields& f = header.file;
  if (header.flags & kHdrEncrypted) {
    error_box("\nFound passworded file. Decryption not supported.\n");
    reader_.control().set(ArchiveStatus::kRefused);
    return;
  }
  e.crc = kCrcStart;
  e.remaining_size = f.original_size;
  e.method = f.method;
  if (f.method == kMethodLz77) {
    if (dict_bits_of_parameter(f.parameter) > dictionary_.bits) {
      error_box("\nNot enough memory or dictionary of archive too large.\n");
      reader_.control().set(ArchiveStatus::kNoMemory);
      return;
    }
    s.bits.start_data(&reader_);
    e.block_symbols = 0;
  }
  if (!reader_.info().solid || e.first_entry) dictionary_.position = 0;
  e.history = DistanceHistory{};
  e.first_entry = false;
}

std::size_t AceDecoder::decode_block(std::uint8_t* buffer, std::size_t capacity) {
  DecoderState& s = *state_;
  if (!dictionary_.bytes) return 0;
  std::size_t n = 0;
  switch (s.entry.method) {
    case kMethodStored:
      n = decode_stored(s, dictionary_, reader_, buffer, capacity);
      break;
    case kMethodLz77:
      n = decode_lz77(s, dictionary_, buffer, capacity);
      break;
    default:
      error_box("\nFile compressed with unknown method. Decompression not possible.\n");
      reader_.control().set(ArchiveStatus::kRefused);
      return 0;
  }
  s.entry.crc = archive_crc(s.entry.crc, buffer, n);
  return n;
}

std::uint32_t AceDecoder::entry_crc() const { return state_->entry.crc; }
std::uint32_t AceDecoder::entry_remaining() const { return state_->entry.remaining_size; }

std::string decode_comment(const std::uint8_t* compressed, std::size_t compressed_size,
                           std::size_t room) {
  if (compressed_size == 0 || room == 0) return {};
  auto bits = std::make_unique<BitReader>();
  auto table = std::make_unique<HuffmanTable>();
  bits->start_memory(compressed, std::min(compressed_size, kMaxCommentInput));
  std::size_t n = bits->get(kCommentLengthBits);
  if (n >= room) n = room - 1;
  std::string text(n, '\0');
  if (read_code_length_set(*bits, *table, kMainMaxIndex)) {
    std::uint16_t positions[kCommentHashSize] = {};
    std::size_t src = 0, out = 0;
    while (out < n) {
      if (out > 1) {
        unsigned h =
            static_cast<std::uint8_t>(text[out - 1]) + static_cast<std::uint8_t>(text[out - 2]);
        src = positions[h];
        positions[h] = static_cast<std::uint16_t>(out);
      }
      bits->refill();
      std::uint16_t e = table->entry[bits->peek(kTableBits)];
      bits->consume(e >> kEntryLengthShift);
      unsigned sym = e & kEntrySymbolMask;
      if (sym >= kLiteralCount) {
        for (unsigned k = sym - kCommentCopyBias; k > 0 && out < n; --k) text[out++] = text[src++];
      } else {
        text[out++] = static_cast<char>(sym);
      }
    }
  }
  return text;
}

}  // namespace pmsfx
