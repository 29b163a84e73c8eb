/*
 * Turns one segment's gathered input into archive bytes, and keeps the end of the input from which
 * a later segment is primed. The entries go through one packer in order, and each is packed before
 * its header is made, because the header is built from the method and packed size that packing
 * settles. On an error the function returns early with error set and output incomplete.
 */
#include "archive/ace_encode_segments.h"

#include <algorithm>

#include "archive/ace_encode_entry.h"
#include "archive/ace_format.h"

namespace pmsfx::ace_encode {

void encode_segment(Segment& segment, const EncoderOptions& options) {
  EntryPacker packer(options);
  if (options.solid && !options.store_only)
    packer.prime(segment.prime.data(), segment.prime.size());
  segment.prime = {};
  std::vector<std::uint8_t>& out = segment.output;
  out.reserve(segment.input.size() + segment.entries.size() * 64);
  auto append = [&out](const std::uint8_t* data, std::size_t n) {
    out.insert(out.end(), data, data + n);
    return true;
  };
  for (Segment::Entry& e : segment.entries) {
    EntryResult& result = e.result;
    const std::uint8_t* data = segment.input.data() + e.offset;
    const std::size_t size = static_cast<std::size_t>(result.size);
    const unsigned dict_bits = entry_dict_bits(options, size);
    bool packed = false;
    if (entry_compressed(options, size)) {
      packer.begin(dict_bits);
      packer.feed(data, size);
      if (!packer.end()) {
        segment.error = "cannot write a temporary file";
        return;
      }
      // Packing has to win outright: 100 bytes packed to 100 are stored. An empty entry ends up
      // stored as well, since 0 < 0 is false.
      packed = packer.spool().size() < size;
    }
    result.method = packed ? ace::kMethodLz77 : ace::kMethodStored;
    result.packed = packed ? packer.spool().size() : size;
    const std::vector<std::uint8_t> header = file_header(e.meta, result, dict_bits, options.level);
    append(header.data(), header.size());
    if (!packed) {
      append(data, size);
    } else if (!packer.spool().drain(append)) {
      segment.error = "cannot read a temporary file";
      return;
    }
    // The same spool serves the next entry, whose size test must not count these bytes.
    packer.spool().clear();
    segment.ends.push_back(out.size());
  }
  segment.input = {};
}

void InputTail::append(const std::uint8_t* data, std::size_t n) {
  if (n >= keep_) {
    bytes_.assign(data + (n - keep_), data + n);
    return;
  }
  bytes_.insert(bytes_.end(), data, data + n);
  // Trimmed only now and then, so that many small pieces cost no more than their bytes.
  if (bytes_.size() >= 2 * keep_)
    bytes_.erase(bytes_.begin(), bytes_.end() - static_cast<std::ptrdiff_t>(keep_));
}

const std::vector<std::uint8_t>& InputTail::bytes() {
  // append lets up to just under 2 * keep_ bytes pile up, so the surplus is cut here before anyone
  // sees it.
  if (bytes_.size() > keep_)
    bytes_.erase(bytes_.begin(), bytes_.end() - static_cast<std::ptrdiff_t>(keep_));
  return bytes_;
}

}  // namespace pmsfx::ace_encode
