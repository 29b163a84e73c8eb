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

inline Dictionary dictionary;

// The largest dictionary exponent start_engine tries (1 MiB); tests may lower it.
inline unsigned dictionary_bits_limit = 20;

// Allocates the dictionary, trying 2^20 bytes and then smaller sizes down to 2^10 (status 1
// when none can be had), and marks the next entry as the first since the start.
void start_engine();
// Releases the dictionary.
void stop_engine();
// Clears every decoder state (tables, history, bit reader, dictionary position).
void reset_decoder();

// Prepares the current file header's entry. Sets ExtractionStatus (with a message) for an
// encrypted entry (10) or a dictionary larger than the engine's (1).
void start_entry();

// Produces the entry's next bytes into buffer (capacity at least 260; the driver passes
// 2048) and updates the running CRC. 0 when the entry is complete or after an error.
std::size_t decode_block(std::uint8_t* buffer, std::size_t capacity);

// The running CRC of the bytes decode_block returned for the current entry.
std::uint32_t entry_crc();
// Bytes of the current entry not yet produced.
std::uint32_t entry_remaining();

// Decodes a header comment of compressed_size bytes (at most 4096 used) into at most
// room - 1 characters.
std::string decode_comment(const std::uint8_t* compressed, std::size_t compressed_size,
                           std::size_t room);

}  // namespace pmsfx
