// Test-only writers of hand-made ACE archives and bit streams, and a small loop that reads an
// archive in memory entry by entry through the reader and decoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/ace_decoder.h"
#include "archive/ace_format.h"
#include "archive/archive_reader.h"
#include "archive/entry_loop.h"

namespace pmsfx::test {

// Bits packed into 32-bit little-endian words, each filled from its most significant bit.
class BitWriter {
 public:
  void put(std::uint32_t value, unsigned n) {
    for (unsigned i = n; i-- > 0;) {
      word_ = (word_ << 1) | ((value >> i) & 1);
      if (++filled_ == 32) flush_word();
    }
  }
  std::size_t bit_count() const { return words_.size() * 8 + filled_; }
  // The stream, the last word padded with zero bits.
  std::string finish() {
    if (filled_ > 0) {
      word_ <<= 32 - filled_;
      filled_ = 32;
      flush_word();
    }
    return words_;
  }

 private:
  void flush_word() {
    for (int k = 0; k < 4; ++k) words_.push_back(static_cast<char>((word_ >> (8 * k)) & 0xFF));
    word_ = 0;
    filled_ = 0;
  }
  std::string words_;
  std::uint32_t word_ = 0;
  unsigned filled_ = 0;
};

// Codes of one alphabet as the decoder's table assigns them.
struct Code {
  std::vector<std::uint16_t> codes;
  std::vector<std::uint8_t> lengths;
  void put(BitWriter& w, unsigned symbol) const { w.put(codes.at(symbol), lengths.at(symbol)); }
};

inline Code make_code(const std::vector<std::uint8_t>& lengths, unsigned bits) {
  Code c;
  c.codes.resize(lengths.size());
  c.lengths.resize(lengths.size());
  ace::assign_codes(lengths.data(), static_cast<unsigned>(lengths.size() - 1), bits, c.codes.data(),
                    c.lengths.data());
  return c;
}

// Sends lengths[0..n-1] (each 0..11) as a code-length set: offset 0, high 12 (so the
// values are plain differences mod 12), the code-length code with four bits for each of
// its 13 symbols, and zero runs for stretches of four or more repeated values. Returns the
// codes the decoder will use.
inline Code put_length_set(BitWriter& w, const std::vector<std::uint8_t>& lengths) {
  const unsigned high = 12;
  const unsigned last = static_cast<unsigned>(lengths.size() - 1);
  w.put(last, ace::kSetLastBits);
  w.put(0, ace::kSetOffsetBits);
  w.put(high, ace::kSetHighBits);
  std::vector<std::uint8_t> cl(high + 1, 4);
  for (unsigned i = 0; i <= high; ++i) w.put(cl[i], ace::kCodeLengthLengthBits);
  Code clc = make_code(cl, ace::kCodeLengthTableBits);
  std::vector<unsigned> diffs(lengths.size());
  for (unsigned i = 0; i <= last; ++i)
    diffs[i] = (lengths[i] + high - (i ? lengths[i - 1] : 0)) % high;
  for (unsigned i = 0; i <= last;) {
    unsigned run = 0;
    while (i + run <= last && diffs[i + run] == 0 && run < ace::kZeroRunMax) ++run;
    if (run >= ace::kZeroRunMin) {
      clc.put(w, high);
      w.put(run - ace::kZeroRunMin, ace::kZeroRunBits);
      i += run;
    } else {
      clc.put(w, diffs[i]);
      ++i;
    }
  }
  return make_code(lengths, ace::kTableBits);
}

// A stream writer over one block's two codes.
struct BlockWriter {
  BitWriter& w;
  Code main;
  Code length;
  void literal(unsigned byte) { main.put(w, byte); }
  // New distance d (copy from d + 1 back) of len bytes.
  void match(std::uint32_t d, unsigned len) {
    unsigned cls = ace::distance_class(d);
    main.put(w, ace::kClassFirst + cls);
    unsigned extra = ace::distance_extra_bits(cls);
    if (extra) w.put(d - ace::distance_class_base(cls), extra);
    length.put(w, len - ace::match_base_for_distance(d));
  }
  void repeat(unsigned r, unsigned len) {
    main.put(w, ace::kRepeatFirst + r);
    length.put(w, len - ace::match_base_for_repeat(r));
  }
};

// Lengths that give every main symbol (9 bits each, an incomplete code) and every length
// symbol (8 bits each, complete) a code, so any symbol can be written.
inline std::vector<std::uint8_t> flat_main_lengths() {
  return std::vector<std::uint8_t>(ace::kMainSymbols, 9);
}
inline std::vector<std::uint8_t> flat_length_lengths() {
  return std::vector<std::uint8_t>(ace::kLengthSymbols, 8);
}

// Starts a block with the flat codes and symbol count n.
inline BlockWriter start_flat_block(BitWriter& w, unsigned n) {
  Code m = put_length_set(w, flat_main_lengths());
  Code l = put_length_set(w, flat_length_lengths());
  w.put(n, ace::kBlockCountBits);
  return BlockWriter{w, m, l};
}

// ---- Archives -----------------------------------------------------------------------------

inline void put16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
inline void put32(std::string& s, std::uint32_t v) {
  put16(s, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(s, static_cast<std::uint16_t>(v >> 16));
}

// One header block around body (from the type byte on) with a valid or a given CRC.
inline std::string header_block(const std::string& body, int crc_override = -1) {
  std::string s;
  std::uint16_t crc = crc_override >= 0 ? static_cast<std::uint16_t>(crc_override)
                                        : ace::header_crc(body.data(), body.size());
  put16(s, crc);
  put16(s, static_cast<std::uint16_t>(body.size()));
  return s + body;
}

inline std::string main_header(std::uint16_t flags = 0, std::uint8_t volume = 0,
                               const std::string& comment = {}) {
  std::string b;
  b.push_back(static_cast<char>(ace::kTypeMain));
  put16(b, static_cast<std::uint16_t>(flags | (comment.empty() ? 0 : ace::kHdrHasComment)));
  b += ace::kSignature;
  b.push_back(20);  // version needed
  b.push_back(20);  // version made by
  b.push_back(2);   // host: OS/2
  b.push_back(static_cast<char>(volume));
  put32(b, 0x5A2B1234);  // creation time
  put16(b, 0);
  put16(b, 0);
  put32(b, 0);
  b.push_back(0);  // no verification text
  if (!comment.empty()) {
    put16(b, static_cast<std::uint16_t>(comment.size()));
    b += comment;
  }
  return header_block(b);
}

struct FileEntry {
  std::string name = "file.txt";
  std::string data;  // the data area
  std::uint32_t original_size = 0;
  std::uint32_t crc = ace::kCrcStart;
  std::uint8_t method = ace::kMethodStored;
  std::uint16_t parameter = 10;  // dictionary 2^20
  std::uint16_t flags = 0;
  std::uint32_t attributes = 0x20;
  std::uint32_t time = 0x5A2B1234;
  std::string comment;
  int crc_override = -1;
};

inline std::string file_header(const FileEntry& e) {
  std::string b;
  b.push_back(static_cast<char>(ace::kTypeFile));
  put16(b, static_cast<std::uint16_t>(e.flags | ace::kHdrHasDataSize |
                                      (e.comment.empty() ? 0 : ace::kHdrHasComment)));
  put32(b, static_cast<std::uint32_t>(e.data.size()));
  put32(b, e.original_size);
  put32(b, e.time);
  put32(b, e.attributes);
  put32(b, e.crc);
  b.push_back(static_cast<char>(e.method));
  b.push_back(2);  // quality
  put16(b, e.parameter);
  put16(b, 0);
  put16(b, static_cast<std::uint16_t>(e.name.size()));
  b += e.name;
  if (!e.comment.empty()) {
    put16(b, static_cast<std::uint16_t>(e.comment.size()));
    b += e.comment;
  }
  return header_block(b, e.crc_override) + e.data;
}

inline FileEntry stored_entry(const std::string& name, const std::string& bytes) {
  FileEntry e;
  e.name = name;
  e.data = bytes;
  e.original_size = static_cast<std::uint32_t>(bytes.size());
  e.crc = ace::archive_crc(ace::kCrcStart, bytes.data(), bytes.size());
  return e;
}

// An LZ77 entry whose stream was written by hand and decodes to `expected`.
inline FileEntry lz_entry(const std::string& name, const std::string& stream,
                          const std::string& expected) {
  FileEntry e = stored_entry(name, stream);
  e.method = ace::kMethodLz77;
  e.original_size = static_cast<std::uint32_t>(expected.size());
  e.crc = ace::archive_crc(ace::kCrcStart, expected.data(), expected.size());
  return e;
}

// What reading an archive gave.
struct Decoded {
  bool located = false;
  std::vector<std::string> names;
  std::vector<std::string> contents;
  std::vector<bool> crc_ok;
  int status = 0;
};

// Reads every file entry of the archive in bytes through the entry loop, as the extraction
// driver does, but into memory: each entry up to limit bytes. Stops at the first status
// other than kOk.
inline Decoded decode_archive(const std::string& bytes, std::size_t capacity = 2048,
                              std::size_t limit = SIZE_MAX, unsigned dictionary_bits = 20) {
  class Collect : public EntryVisitor {
   public:
    explicit Collect(Decoded& out, std::size_t limit) : out_(out), limit_(limit) {}
    Plan entry(AceReader& reader) override {
      out_.names.emplace_back(reader.header().name_bytes());
      return Plan::kDecode;
    }
    EntrySink& sink(AceReader&) override {
      sink_ = MemorySink(limit_);
      return sink_;
    }
    bool entry_done(AceReader&, bool crc_ok, bool) override {
      out_.contents.push_back(sink_.bytes);
      out_.crc_ok.push_back(crc_ok);
      return true;
    }

   private:
    Decoded& out_;
    std::size_t limit_;
    MemorySink sink_;
  };
  Decoded out;
  MemorySource source(bytes);
  ExtractionControl control;
  AceReader reader(control);
  reader.open(&source, 0, bytes.size());
  AceDecoder decoder(reader, dictionary_bits);
  decoder.start();
  out.located = reader.locate();
  if (out.located) {
    Collect collect(out, limit);
    walk_entries(reader, decoder, collect, capacity);
  }
  out.status = static_cast<int>(control.status());
  return out;
}

}  // namespace pmsfx::test
