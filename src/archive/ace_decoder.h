// Decoding the data area of one file entry: stored bytes or LZ77 with Huffman coding, both
// through a sliding dictionary that a solid archive carries from entry to entry, and the
// decoding of header comments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace pmsfx {

// The sliding dictionary: entries may refer back 2^bits bytes. It is kept in a circular
// buffer of twice that size (size, mask), which lets match copies run ahead in 8-byte
// steps. Its contents are never cleared.
struct Dictionary {
  std::unique_ptr<std::uint8_t[]> bytes;
  unsigned bits = 0;       // the dictionary exponent entries are checked against
  std::uint32_t size = 0;  // bytes in the buffer: 2^(bits + 1)
  std::uint32_t mask = 0;
  std::uint32_t position = 0;
};

class AceReader;
struct DecoderState;

// Decodes the file entries of the archive a reader reads, one after the other, keeping a
// solid archive's dictionary from entry to entry. Errors go into the reader's control.
class AceDecoder {
 public:
  // dictionary_bits_limit: the largest dictionary exponent start tries (20: 1 MiB).
  explicit AceDecoder(AceReader& reader, unsigned dictionary_bits_limit = 20);
  ~AceDecoder();
  AceDecoder(const AceDecoder&) = delete;
  AceDecoder& operator=(const AceDecoder&) = delete;

  // Allocates the dictionary, trying 2^limit bytes and then smaller sizes down to 2^10
  // (kNoMemory when none can be had), and marks the next entry as the first since the start.
  void start();

  // Prepares the reader's current file header's entry. Sets the status (with a message) for
  // an encrypted entry (kRefused) or a dictionary larger than the engine's (kNoMemory).
  void start_entry();

  // Produces the entry's next bytes into buffer (capacity at least 260; the driver passes
  // 2048) and updates the running CRC. 0 when the entry is complete or after an error.
  std::size_t decode_block(std::uint8_t* buffer, std::size_t capacity);

  // The running CRC of the bytes decode_block returned for the current entry.
  std::uint32_t entry_crc() const;
  // Bytes of the current entry not yet produced.
  std::uint32_t entry_remaining() const;
  const Dictionary& dictionary() const { return dictionary_; }

 private:
  AceReader& reader_;
  unsigned bits_limit_;
  Dictionary dictionary_;
  std::unique_ptr<DecoderState> state_;
};

// Decodes a header comment of compressed_size bytes (at most 4096 used) into at most
// room - 1 characters.
std::string decode_comment(const std::uint8_t* compressed, std::size_t compressed_size,
                           std::size_t room);

}  // namespace pmsfx
