// Small ACE archives from the encoder for the seed writers: files only, with a small
// dictionary so the seeds stay short.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "archive/ace_encoder.h"

namespace pmsfx::fuzz_seeds {

// Name and bytes of each file, in order.
using Files = std::vector<std::pair<std::string, std::string>>;

inline std::string seed_archive(const Files& files, EncoderOptions options = {}) {
  std::string out;
  options.dictionary_bits = 10;
  AceEncoder encoder(
      [&](const std::uint8_t* data, std::size_t n) {
        out.append(reinterpret_cast<const char*>(data), n);
        return true;
      },
      options);
  for (auto& [name, bytes] : files) {
    EntryMeta meta;
    meta.name = name;
    meta.attributes = 0x20;
    encoder.add_buffer(meta, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  }
  encoder.finish();
  return out;
}

}  // namespace pmsfx::fuzz_seeds
