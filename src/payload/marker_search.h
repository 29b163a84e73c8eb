// The byte-string search under find_marker: first occurrence of a needle in a buffer and
// in a stream read in large blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace pmsfx {

// Index of the first occurrence of needle (length >= 1) in haystack, or -1.
std::ptrdiff_t search_bytes(const unsigned char* haystack, std::size_t size,
                            const unsigned char* needle, std::size_t length);

// Offset of the first occurrence of needle in stream, reading from its start; -1 if none.
// A read error ends the search like the end of the file.
std::int64_t search_stream(std::FILE* stream, const unsigned char* needle, std::size_t length);
// The same from offset from on: the first occurrence that starts there or later.
std::int64_t search_stream_from(std::FILE* stream, const unsigned char* needle, std::size_t length,
                                std::int64_t from);

// Where the executable image at the start of stream ends: the end of its ELF headers,
// segments and sections, which is where an installer's payload begins. 0 when the stream
// does not start with a 64-bit ELF image that fits in it.
std::int64_t executable_image_end(std::FILE* stream);

}  // namespace pmsfx
