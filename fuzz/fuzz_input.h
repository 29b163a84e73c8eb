// Splitting one fuzz input into several texts: the parts between NUL bytes, missing parts
// empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pmsfx::fuzz {

inline std::vector<std::string> split_input(const std::uint8_t* data, std::size_t size,
                                            std::size_t parts) {
  std::vector<std::string> out(parts);
  std::size_t part = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && part + 1 < parts) {
      ++part;
      continue;
    }
    out[part] += static_cast<char>(data[i]);
  }
  return out;
}

}  // namespace pmsfx::fuzz
