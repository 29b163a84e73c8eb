// One entry's data area and header: the packer compresses entries one after another with
// one LZ77 window and one set of prices, the way a segment of an archive is encoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "archive/ace_encode_bits.h"
#include "archive/ace_encode_block.h"
#include "archive/ace_encode_lz.h"
#include "archive/ace_encoder.h"

namespace pmsfx::ace_encode {

// The dictionary size an entry of this size is encoded for.
unsigned entry_dict_bits(const EncoderOptions& options, std::uint64_t size);

// Whether an entry of this size is compressed at all (else stored as it is).
inline bool entry_compressed(const EncoderOptions& options, std::uint64_t size) {
  return !options.store_only && size > 0;
}

// The file header of an entry with this result.
std::vector<std::uint8_t> file_header(const EntryMeta& meta, const EntryResult& result,
                                      unsigned dict_bits, CompressionLevel level);

class EntryPacker {
 public:
  explicit EntryPacker(const EncoderOptions& options);

  // Puts the input that came before into the window (a solid archive), so that the first
  // entry's matches may reach back into it as the decoder's dictionary does.
  void prime(const std::uint8_t* data, std::size_t n);
  // Compresses one entry, fed in pieces, into spool().
  void begin(unsigned dict_bits);
  void feed(const std::uint8_t* data, std::size_t n);
  // False when the temporary file failed.
  bool end();
  Spool& spool() { return spool_; }

 private:
  LzEncoder& lz();

  EncoderOptions options_;
  std::unique_ptr<LzEncoder> lz_;
  Prices prices_;
  Spool spool_;
  std::optional<BitWriter> bits_;
  std::optional<BlockWriter> blocks_;
};

}  // namespace pmsfx::ace_encode
