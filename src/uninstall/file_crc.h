// What a file on the drives holds, as the install log's <FileCRC> lines record it.
#pragma once

#include <cstdint>

namespace pmsfx {

// The CRC-32 (the common one) and size of the file at path; false when it cannot be read.
bool file_crc(const char* path, std::uint32_t& crc, std::uint64_t& size);

}  // namespace pmsfx
