// Where the decoded bytes of an archive entry go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pmsfx {

class EntrySink {
 public:
  virtual ~EntrySink() = default;
  // The entry's next bytes. False stops decoding the entry: the sink failed (and has set the
  // extraction's status) or wants no more.
  virtual bool write(const std::uint8_t* data, std::size_t n) = 0;
};

// Counts the bytes and drops them: listing, verifying (the decoder keeps the CRC), and an
// entry decoded only so that a solid archive's dictionary stays complete.
class CountingSink : public EntrySink {
 public:
  // limit: the bytes wanted; write refuses more once they have arrived.
  explicit CountingSink(std::uint64_t limit = UINT64_MAX) : limit_(limit) {}
  bool write(const std::uint8_t*, std::size_t n) override {
    count += n;
    return count < limit_;
  }
  std::uint64_t count = 0;

 private:
  std::uint64_t limit_;
};

// Appends the bytes to a string, up to limit bytes.
class MemorySink : public EntrySink {
 public:
  explicit MemorySink(std::size_t limit = SIZE_MAX) : limit_(limit) {}
  bool write(const std::uint8_t* data, std::size_t n) override {
    bytes.append(reinterpret_cast<const char*>(data), n);
    return bytes.size() < limit_;
  }
  std::string bytes;

 private:
  std::size_t limit_;
};

}  // namespace pmsfx
