/*
 * Compresses entries one after another and builds their headers. Each entry goes through begin,
 * feed and end, after which its data waits in the spool until the next begin clears it. The LZ77
 * encoder and the prices last as long as the packer, while the bit and block writers exist only
 * from begin to end.
 */
#include "archive/ace_encode_entry.h"

#include <cstring>

#include "archive/ace_format.h"

namespace pmsfx::ace_encode {

namespace {

std::uint8_t quality_of(CompressionLevel level) {
  switch (level) {
    case CompressionLevel::fast:
      return 1;
    case CompressionLevel::best:
      return 3;
    default:
      return 2;
  }
}

}  // namespace

// Without solid mode, picks the smallest exponent whose power of two holds the entry, within the
// limits: 100000 bytes give 17, as 65536 is too small and 131072 is enough.
unsigned entry_dict_bits(const EncoderOptions& options, std::uint64_t size) {
  if (options.solid) return options.dictionary_bits;
  unsigned bits = ace::kDictBitsMin;
  while (bits < options.dictionary_bits && (std::uint64_t{1} << bits) < size) ++bits;
  return bits;
}

std::vector<std::uint8_t> file_header(const EntryMeta& meta, const EntryResult& result,
                                      unsigned dict_bits, CompressionLevel level) {
  std::vector<std::uint8_t> block(ace::kFileFixedSize + meta.name.size());
  std::uint8_t* b = block.data();
  b[ace::kHeaderTypeOffset] = ace::kTypeFile;
  ace::put16(b + ace::kHeaderFlagsOffset, ace::kHdrHasDataSize);
  ace::put32(b + ace::kFilePackedSizeOffset, static_cast<std::uint32_t>(result.packed));
  ace::put32(b + ace::kFileOriginalSizeOffset, static_cast<std::uint32_t>(result.size));
  ace::put32(b + ace::kFileTimeOffset, meta.dos_time);
  ace::put32(b + ace::kFileAttributesOffset, meta.attributes);
  ace::put32(b + ace::kFileCrcOffset, result.crc);
  b[ace::kFileMethodOffset] = result.method;
  b[ace::kFileQualityOffset] = result.method == ace::kMethodStored ? 0 : quality_of(level);
  ace::put16(b + ace::kFileParameterOffset, ace::parameter_of_dict_bits(dict_bits));
  ace::put16(b + ace::kFileNameLengthOffset, static_cast<std::uint16_t>(meta.name.size()));
  std::memcpy(b + ace::kFileNameOffset, meta.name.data(), meta.name.size());
  // Size and CRC cover only the bytes from kHeaderBodyOffset on, so they come last, once the body
  // is complete.
  const std::size_t body = block.size() - ace::kHeaderBodyOffset;
  ace::put16(b + ace::kHeaderSizeOffset, static_cast<std::uint16_t>(body));
  ace::put16(b + ace::kHeaderCrcOffset, ace::header_crc(b + ace::kHeaderBodyOffset, body));
  return block;
}

EntryPacker::EntryPacker(const EncoderOptions& options) : options_(options) {
  options_.pool.reset();
  prices_.set_defaults();
}

LzEncoder& EntryPacker::lz() {
  if (!lz_)
    lz_ = std::make_unique<LzEncoder>(options_.dictionary_bits,
                                      parser_settings(static_cast<int>(options_.level)));
  return *lz_;
}

void EntryPacker::prime(const std::uint8_t* data, std::size_t n) {
  if (n == 0) return;
  // A null sink means the data passes through the encoder without any tokens being written.
  lz().begin_entry(false, options_.dictionary_bits);
  lz().feed(data, n, nullptr);
  lz().end_entry(nullptr);
}

void EntryPacker::begin(unsigned dict_bits) {
  spool_.clear();
  // The block writer refers to the bit writer, so it goes before that is replaced.
  blocks_.reset();
  bits_.emplace(spool_);
  blocks_.emplace(*bits_, prices_, options_.level == CompressionLevel::best);
  lz().begin_entry(!options_.solid, dict_bits);
}

void EntryPacker::feed(const std::uint8_t* data, std::size_t n) { lz().feed(data, n, &*blocks_); }

bool EntryPacker::end() {
  // The order matters: the encoder finishes first, then the partial block is written, and only
  // then is the last word padded.
  lz().end_entry(&*blocks_);
  blocks_->finish();
  const bool ok = bits_->flush();
  blocks_.reset();
  bits_.reset();
  return ok;
}

}  // namespace pmsfx::ace_encode
