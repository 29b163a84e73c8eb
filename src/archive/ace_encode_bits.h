// The encoder's output side: a spool for one entry's data area (memory first, then a
// temporary file) and the bit writer that fills it in the stream's word order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace pmsfx::ace_encode {

// Bytes of one data area, kept until its header (which carries the size) is written.
class Spool {
 public:
  explicit Spool(std::size_t memory_limit = 8u << 20) : limit_(memory_limit) {}
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  bool append(const std::uint8_t* data, std::size_t n);
  std::uint64_t size() const { return size_; }
  // Hands every byte to sink in order; false when the sink or the temporary file fails.
  bool drain(const std::function<bool(const std::uint8_t*, std::size_t)>& sink);
  void clear();

 private:
  std::size_t limit_;
  std::vector<std::uint8_t> memory_;
  std::FILE* file_ = nullptr;
  std::uint64_t size_ = 0;
  bool ok_ = true;
};

// Packs bits into 32-bit little-endian words, each filled from its most significant bit
// down, as the decoder consumes them.
class BitWriter {
 public:
  explicit BitWriter(Spool& spool) : spool_(spool) { buffer_.reserve(kBufferSize); }

  // Appends the low n bits of value (n <= 32), most significant first.
  void put(std::uint32_t value, unsigned n) {
    acc_ = (acc_ << n) | (value & ((n == 32) ? 0xFFFFFFFFu : ((1u << n) - 1)));
    count_ += n;
    if (count_ >= 32) {
      count_ -= 32;
      emit(static_cast<std::uint32_t>(acc_ >> count_));
    }
  }
  // Pads the last word with zero bits and hands everything to the spool.
  bool flush();
  // Bytes written so far, the partial word counted as whole.
  std::uint64_t bytes() const { return spool_.size() + buffer_.size() + (count_ ? 4 : 0); }
  bool ok() const { return ok_; }

 private:
  static constexpr std::size_t kBufferSize = 1u << 16;
  void emit(std::uint32_t word) {
    buffer_.push_back(static_cast<std::uint8_t>(word));
    buffer_.push_back(static_cast<std::uint8_t>(word >> 8));
    buffer_.push_back(static_cast<std::uint8_t>(word >> 16));
    buffer_.push_back(static_cast<std::uint8_t>(word >> 24));
    if (buffer_.size() >= kBufferSize) drain();
  }
  void drain();

  Spool& spool_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t acc_ = 0;
  unsigned count_ = 0;
  bool ok_ = true;
};

}  // namespace pmsfx::ace_encode
