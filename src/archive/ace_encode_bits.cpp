/*
 * Holds compressed output between the bit writer and whoever reads the finished data area.
 * BitWriter passes its buffer to Spool::append, and once the memory limit would be exceeded the
 * spool stays on its temporary file until clear. A failed append makes later ones fail too. Flush
 * the writer before draining the spool, or the bytes still buffered are missing.
 */
#include "archive/ace_encode_bits.h"

#include <algorithm>

namespace pmsfx::ace_encode {

Spool::~Spool() {
  if (file_) std::fclose(file_);
}

bool Spool::append(const std::uint8_t* data, std::size_t n) {
  if (!ok_) return false;
  size_ += n;
  if (!file_ && memory_.size() + n <= limit_) {
    memory_.insert(memory_.end(), data, data + n);
    return true;
  }
  if (!file_) {
    file_ = std::tmpfile();
    if (!file_) return ok_ = false;
    // The bytes held so far go first, so the file has the whole area in order.
    if (!memory_.empty() && std::fwrite(memory_.data(), 1, memory_.size(), file_) != memory_.size())
      return ok_ = false;
    memory_.clear();
    memory_.shrink_to_fit();
  }
  if (n && std::fwrite(data, 1, n, file_) != n) return ok_ = false;
  return true;
}

bool Spool::drain(const std::function<bool(const std::uint8_t*, std::size_t)>& sink) {
  if (!ok_) return false;
  if (!file_) return memory_.empty() || sink(memory_.data(), memory_.size());
  if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) return false;
  std::vector<std::uint8_t> piece(1u << 16);
  std::uint64_t left = size_;
  while (left > 0) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
    if (std::fread(piece.data(), 1, want, file_) != want) return false;
    if (!sink(piece.data(), want)) return false;
    left -= want;
  }
  return true;
}

void Spool::clear() {
  memory_.clear();
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  size_ = 0;
  ok_ = true;
}

void BitWriter::drain() {
  if (!spool_.append(buffer_.data(), buffer_.size())) ok_ = false;
  buffer_.clear();
}

bool BitWriter::flush() {
  if (count_ > 0) {
    // Left-aligns the leftover bits: with count_ 3 and bits 101 the word is 0xA0000000. The cast
    // drops bits already emitted.
    emit(static_cast<std::uint32_t>(acc_ << (32 - count_)));
    count_ = 0;
  }
  acc_ = 0;
  drain();
  return ok_;
}

}  // namespace pmsfx::ace_encode
