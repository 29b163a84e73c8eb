// A segment of an archive: entries that one encoder packs together, apart from the others.
// Across entries an archive carries nothing but the dictionary's contents (and those only
// when solid), and those are the input bytes themselves; so a segment whose window starts
// primed with the input before it encodes exactly as it would in line, and segments can be
// encoded side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/ace_encoder.h"

namespace pmsfx::ace_encode {

struct Segment {
  struct Entry {
    EntryMeta meta;
    EntryResult result;      // name, size, CRC and kind when added; method and packed once encoded
    std::size_t offset = 0;  // of its bytes in input
  };
  std::vector<std::uint8_t> prime;  // the input just before the segment (solid archives)
  std::vector<std::uint8_t> input;  // the entries' bytes one after another
  std::vector<Entry> entries;

  // Made by encode_segment: every entry's header and data area in order, ends[i] being
  // where entry i's end.
  std::vector<std::uint8_t> output;
  std::vector<std::size_t> ends;
  std::string error;
};

// Encodes the entries of segment with a packer of its own; frees prime and input.
void encode_segment(Segment& segment, const EncoderOptions& options);

// The last bytes of the input, as much as the dictionary holds, to prime the segment after.
class InputTail {
 public:
  explicit InputTail(std::size_t keep) : keep_(keep) {}
  void append(const std::uint8_t* data, std::size_t n);
  const std::vector<std::uint8_t>& bytes();

 private:
  std::size_t keep_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace pmsfx::ace_encode
