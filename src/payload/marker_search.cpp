/*
 * Finds a byte string in memory or in a stream, and works out where a leading ELF image ends so
 * that a search can start behind it. The stream searches read blocks into a buffer and hand each
 * one to search_bytes, which chooses between memchr, the SSE2 loop and memmem. They move the
 * stream's position, while executable_image_end reads with pread and leaves it alone.
 */
#include "payload/marker_search.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pmsfx {
namespace {

// Large enough that the system calls do not matter, small enough to stay in the cache
// while it is searched.
constexpr std::size_t kBlockSize = 256 * 1024;

#if defined(__SSE2__)
// Compares the needle's first and last byte against 16 positions at a time and checks the
// rest only where both agree, which in binary data is rare.
std::ptrdiff_t search_wide(const unsigned char* hay, std::size_t size, const unsigned char* needle,
                           std::size_t length) {
  const __m128i first = _mm_set1_epi8(static_cast<char>(needle[0]));
  const __m128i last = _mm_set1_epi8(static_cast<char>(needle[length - 1]));
  std::size_t i = 0;
  // The second load ends at hay + i + length - 1 + 16, and this bound keeps it inside the buffer.
  // With length 13, a size of 28 still allows i = 0, but 27 does not.
  for (; i + length - 1 + 16 <= size; i += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + length - 1));
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
    // Bits are taken from the lowest up, so the earliest match wins: mask 10100 in binary tries
    // offsets 2 and then 4.
    while (mask != 0) {
      unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
      // First and last byte already agree, so only the length - 2 bytes between them are compared.
      // A length of 1 would wrap around here, which is why search_bytes handles it separately.
      if (std::memcmp(hay + i + bit + 1, needle + 1, length - 2) == 0)
        return static_cast<std::ptrdiff_t>(i + bit);
      mask &= mask - 1;
    }
  }
  // Covers the remaining start positions, too near the end for a wide load, one by one.
  for (; i + length <= size; ++i) {
    if (hay[i] == needle[0] && std::memcmp(hay + i, needle, length) == 0)
      return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}
#endif

}  // namespace

std::ptrdiff_t search_bytes(const unsigned char* haystack, std::size_t size,
                            const unsigned char* needle, std::size_t length) {
  if (length == 0 || length > size) return -1;
  if (length == 1) {
    const void* hit = std::memchr(haystack, needle[0], size);
    return hit ? static_cast<const unsigned char*>(hit) - haystack : -1;
  }
#if defined(__SSE2__)
  return search_wide(haystack, size, needle, length);
#else
  const void* hit = memmem(haystack, size, needle, length);
  return hit ? static_cast<const unsigned char*>(hit) - haystack : -1;
#endif
}

std::int64_t search_stream(std::FILE* stream, const unsigned char* needle, std::size_t length) {
  return search_stream_from(stream, needle, length, 0);
}

std::int64_t search_stream_from(std::FILE* stream, const unsigned char* needle, std::size_t length,
                                std::int64_t from) {
  if (stream == nullptr || length == 0 || from < 0) return -1;
  if (fseeko(stream, static_cast<off_t>(from), SEEK_SET) != 0) return -1;
  std::clearerr(stream);
  const std::size_t keep = length - 1;  // an occurrence may straddle two blocks
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[kBlockSize + keep]);
  std::size_t carried = 0;
  std::int64_t base = from;  // file offset of buffer[0]
  for (;;) {
    std::size_t got = std::fread(buffer.get() + carried, 1, kBlockSize, stream);
    std::size_t filled = carried + got;
    std::ptrdiff_t hit = search_bytes(buffer.get(), filled, needle, length);
    if (hit >= 0) return base + hit;
    if (got == 0) return -1;
    // The last length - 1 bytes are kept: too few to hold a whole occurrence, enough to complete
    // one cut by the block's end. With length 13 and a full first block of 262144 bytes, 12 are
    // carried and base grows by 262132.
    carried = filled < keep ? filled : keep;
    std::memmove(buffer.get(), buffer.get() + filled - carried, carried);
    base += static_cast<std::int64_t>(filled - carried);
  }
}

std::int64_t executable_image_end(std::FILE* stream) {
  if (stream == nullptr) return 0;
  const int fd = fileno(stream);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) return 0;
  const auto file_size = static_cast<std::uint64_t>(st.st_size);
  Elf64_Ehdr eh;
  if (::pread(fd, &eh, sizeof eh, 0) != static_cast<ssize_t>(sizeof eh)) return 0;
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_phentsize != sizeof(Elf64_Phdr) || (eh.e_shnum && eh.e_shentsize != sizeof(Elf64_Shdr)))
    return 0;
  // Every part of the image, as an offset and size in the file; one that does not fit
  // means the stream is no image of ours, and the search starts at 0.
  std::uint64_t end = sizeof eh;
  bool fits = true;
  auto cover = [&](std::uint64_t offset, std::uint64_t size) {
    // Subtracting instead of adding offset + size avoids wraparound on huge header values. In a
    // file of 100 bytes, offset 90 with size 20 fails because 20 > 10.
    if (offset > file_size || size > file_size - offset)
      fits = false;
    else
      end = std::max(end, offset + size);
  };
  cover(eh.e_phoff, std::uint64_t{eh.e_phnum} * sizeof(Elf64_Phdr));
  cover(eh.e_shoff, std::uint64_t{eh.e_shnum} * sizeof(Elf64_Shdr));
  // Both tables must lie within the file before memory is allocated for them and they are read.
  if (!fits) return 0;
  std::vector<Elf64_Phdr> ph(eh.e_phnum);
  const auto ph_bytes = static_cast<ssize_t>(ph.size() * sizeof(Elf64_Phdr));
  if (::pread(fd, ph.data(), static_cast<std::size_t>(ph_bytes), static_cast<off_t>(eh.e_phoff)) !=
      ph_bytes)
    return 0;
  for (const Elf64_Phdr& p : ph) cover(p.p_offset, p.p_filesz);
  std::vector<Elf64_Shdr> sh(eh.e_shnum);
  const auto sh_bytes = static_cast<ssize_t>(sh.size() * sizeof(Elf64_Shdr));
  if (::pread(fd, sh.data(), static_cast<std::size_t>(sh_bytes), static_cast<off_t>(eh.e_shoff)) !=
      sh_bytes)
    return 0;
  // A SHT_NOBITS section such as .bss takes no room in the file, so counting its size would put
  // the end too far.
  for (const Elf64_Shdr& s : sh)
    if (s.sh_type != SHT_NOBITS) cover(s.sh_offset, s.sh_size);
  return fits ? static_cast<std::int64_t>(end) : 0;
}

}  // namespace pmsfx
