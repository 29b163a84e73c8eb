/*
 * Reads an archive as a chain of CRC-checked header blocks with data areas, through a window that
 * limits a byte source to the archive's range. After open, locate finds the main header by its
 * signature; from then on read_header and read_data take turns. They share remaining_data_:
 * read_header sets it from the block's data size, read_data uses it up, and the next read_header
 * skips what is left. The window keeps no cursor of its own but derives its offset from the
 * source's position, so moving the source moves the reader.
 */
#include "archive/archive_reader.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "archive/ace_decoder.h"
#include "common/messages.h"

namespace pmsfx {

using namespace ace;

// ---- Sources and the window -------------------------------------------------------------

StdioSource::StdioSource(std::FILE* stream) : stream_(stream) {
  // A stream that cannot tell its position, such as a pipe, yields -1 and is counted from 0.
  off_t at = ftello(stream_);
  position_ = at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

long StdioSource::read(void* buffer, std::size_t n) {
  std::size_t got = std::fread(buffer, 1, n, stream_);
  position_ += got;
  // A short count without an error is just the end of the file. The error flag is sticky: if it
  // were not cleared, a later short read at the end would be taken for a failure too.
  if (got < n && std::ferror(stream_)) {
    std::clearerr(stream_);
    return -1;
  }
  return static_cast<long>(got);
}

bool StdioSource::seek(std::uint64_t position) {
  // position_ changes only after a successful seek, so a failed one leaves the old value.
  if (fseeko(stream_, static_cast<off_t>(position), SEEK_SET) != 0) return false;
  position_ = position;
  return true;
}

long MemorySource::read(void* buffer, std::size_t n) {
  // seek accepts any position, so this test also keeps the subtraction below from wrapping around.
  if (position_ >= bytes_.size()) return 0;
  std::size_t count = std::min<std::uint64_t>(n, bytes_.size() - position_);
  std::memcpy(buffer, bytes_.data() + position_, count);
  position_ += count;
  return static_cast<long>(count);
}

bool MemorySource::seek(std::uint64_t position) {
  position_ = position;
  return true;
}

// Cuts the request at the window's end: at offset 90 of a 100-byte window, asking for 64 bytes
// reads 10. A result of 0 means the end, and a negative one from the source is passed on.
long ArchiveWindow::read(void* buffer, std::size_t n) {
  if (!source) return 0;
  std::uint64_t at = offset();
  if (at >= size) return 0;
  std::uint64_t count = std::min<std::uint64_t>(n, size - at);
  return source->read(buffer, static_cast<std::size_t>(count));
}

void ArchiveWindow::seek_to(std::uint64_t window_offset) {
  if (source) source->seek(start + window_offset);
}

void ArchiveWindow::seek_by(std::uint64_t delta) {
  if (!source || delta == 0) return;
  // Landing on the window's end is as good as any seek beyond it.
  source->seek(start + std::min<std::uint64_t>(offset() + delta, size));
}

// Puts back a header obtained earlier without moving the window or setting remaining_data_, so
// read_data cannot fetch that entry's data on the strength of this call alone.
void AceReader::replay_header(const ArchiveHeader& header, const ArchiveInfo& info) {
  header_ = header;
  info_ = info;
}

std::uint64_t ArchiveWindow::offset() const {
  if (!source) return 0;
  std::uint64_t at = source->position();
  return at < start ? 0 : at - start;
}

// Does not move the source; locate rewinds the window before it searches. The status in control_
// is not reset here.
void AceReader::open(ByteSource* source, std::uint64_t start, std::uint64_t size) {
  window_ = ArchiveWindow{source, start, size};
  header_ = ArchiveHeader{};
  info_ = ArchiveInfo{};
  remaining_data_ = 0;
  cut_short_ = broken_ = data_cut_short_ = false;
}

// ---- Diagnostics ------------------------------------------------------------------------

namespace {

DiagnosticSink diagnostic_sink = nullptr;

// Block offsets count the 4 prefix bytes that body lacks, so the type at block offset 4 is
// body[0].
std::uint8_t body_byte(const std::uint8_t* body, std::size_t block_offset) {
  return body[block_offset - kHeaderBodyOffset];
}
std::uint16_t body16(const std::uint8_t* body, std::size_t block_offset) {
  return get16(body + block_offset - kHeaderBodyOffset);
}
std::uint32_t body32(const std::uint8_t* body, std::size_t block_offset) {
  return get32(body + block_offset - kHeaderBodyOffset);
}

}  // namespace

// Reads exactly n bytes unless the window ends or the source fails; the count read.
std::size_t AceReader::read_fully(void* buffer, std::size_t n) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    long got = window_.read(out + done, n - done);
    // The end and a failure both stop the loop, and the caller sees just a short count.
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void report_header_comment(const ArchiveHeader& header, const char* heading) {
  std::string_view compressed = header.comment_bytes();
  std::string text = decode_comment(reinterpret_cast<const std::uint8_t*>(compressed.data()),
                                    compressed.size(), 2048);
  diagnostic("%s\n%s\n", heading, text.c_str());
}

void set_diagnostic_sink(DiagnosticSink sink) { diagnostic_sink = sink; }

void diagnostic(const char* format, ...) {
  // Without a sink the message is dropped before formatting and is not held for later either.
  if (!diagnostic_sink) return;
  char text[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The sink gets the text only when hold_message declines it. Text beyond 4095 characters has
  // been cut by then.
  if (!hold_message(HeldMessage::Kind::kDiagnostic, text)) diagnostic_sink(text);
}

// ---- Headers ----------------------------------------------------------------------------

std::string_view ArchiveHeader::name_bytes() const {
  // name_length comes straight from the header and may exceed what was kept, at most 2040 - 31 =
  // 2009 bytes, so the smaller number counts.
  std::size_t n = std::min<std::size_t>(file.name_length, variable_size);
  return {reinterpret_cast<const char*>(variable), n};
}

std::string_view ArchiveHeader::comment_bytes() const {
  if (!(flags & kHdrHasComment)) return {};
  // The comment's 16-bit size follows the verification text or the name. With 20 variable bytes
  // and an 8-byte name, the size is at 8 and the comment at 10, so a claimed size of 50 is cut to
  // 10.
  std::size_t at = type == kTypeMain ? main.av_length : file.name_length;
  if (at + 2 > variable_size) return {};
  std::size_t size = get16(variable + at);
  std::size_t available = variable_size - at - 2;
  return {reinterpret_cast<const char*>(variable + at + 2), std::min(size, available)};
}

// On false, cut_short_ tells a block that ends early from the archive's normal end. broken_ is set
// only for a CRC mismatch with report_errors on, and it lasts until open.
bool AceReader::read_header(bool report_errors) {
  // Skips the data that read_data left unread, so the window stands at the next block. This must
  // come before the count is cleared.
  window_.seek_by(remaining_data_);
  remaining_data_ = 0;
  cut_short_ = false;

  std::uint8_t prefix[kHeaderPrefixSize];
  const std::size_t prefix_got = read_fully(prefix, sizeof prefix);
  if (prefix_got < sizeof prefix) {
    cut_short_ = prefix_got > 0;  // none at all: the archive's normal end
    return false;
  }
  const std::uint16_t stored_crc = get16(prefix + kHeaderCrcOffset);
  const std::uint16_t body_size = get16(prefix + kHeaderSizeOffset);

  // The body is kept in a zeroed buffer, so fields past a short body read as 0.
  std::uint8_t body[kHeaderBufferSize] = {};
  const std::size_t kept = std::min<std::size_t>(body_size, kHeaderBufferSize);
  if (read_fully(body, kept) < kept) {
    cut_short_ = true;
    return false;
  }
  std::uint32_t crc = archive_crc(kCrcStart, body, kept);
  // The CRC covers the whole body, so the part beyond the buffer is read and then dropped: a body
  // of 5000 bytes keeps 2040 and runs 1024, 1024 and 912 through scratch.
  for (std::size_t left = body_size - kept; left > 0;) {
    std::uint8_t scratch[kScratchSize];
    std::size_t piece = std::min(left, kScratchSize);
    if (read_fully(scratch, piece) < piece) {
      cut_short_ = true;
      return false;
    }
    crc = archive_crc(crc, scratch, piece);
    left -= piece;
  }

  ArchiveHeader& h = header_;
  h = ArchiveHeader{};
  h.crc = stored_crc;
  h.size = body_size;
  h.type = body_byte(body, kHeaderTypeOffset);
  h.flags = body16(body, kHeaderFlagsOffset);
  if (h.flags & kHdrHasDataSize) h.data_size = body32(body, kHeaderDataSizeOffset);
  // Set before the CRC is checked, so even a refused header leaves a count that the next call
  // would skip; locate clears it for that reason.
  remaining_data_ = h.data_size;

  if (stored_crc != (crc & 0xFFFF)) {
    if (report_errors) {
      broken_ = true;
      diagnostic("\nError: archive is broken\n");
    }
    return false;
  }

  // Stays 0 for other header types, which still succeed with their common fields, so a caller can
  // pass over them.
  std::size_t variable_start = 0;
  if (h.type == kTypeMain) {
    MainHeaderFields& m = h.main;
    m.version_extract = body_byte(body, kMainVersionExtractOffset);
    m.version_created = body_byte(body, kMainVersionCreatedOffset);
    m.host = body_byte(body, kMainHostOffset);
    m.volume = body_byte(body, kMainVolumeOffset);
    m.time = body32(body, kMainTimeOffset);
    m.reserved1 = body16(body, kMainReserved1Offset);
    m.reserved2 = body16(body, kMainReserved2Offset);
    m.reserved3 = body32(body, kMainReserved3Offset);
    m.av_length = body_byte(body, kMainAvLengthOffset);
    variable_start = kMainAvOffset - kHeaderBodyOffset;
  } else if (h.type == kTypeFile) {
    FileHeaderFields& f = h.file;
    // These are the same bytes as data_size but are read whatever the flags say; read_data goes by
    // data_size.
    f.packed_size = body32(body, kFilePackedSizeOffset);
    f.original_size = body32(body, kFileOriginalSizeOffset);
    f.time = body32(body, kFileTimeOffset);
    f.attributes = body32(body, kFileAttributesOffset);
    f.crc = body32(body, kFileCrcOffset);
    f.method = body_byte(body, kFileMethodOffset);
    f.quality = body_byte(body, kFileQualityOffset);
    f.parameter = body16(body, kFileParameterOffset);
    f.reserved = body16(body, kFileReservedOffset);
    f.name_length = body16(body, kFileNameLengthOffset);
    variable_start = kFileNameOffset - kHeaderBodyOffset;
  }
  if (variable_start != 0 && kept > variable_start) {
    h.variable_size = kept - variable_start;
    std::memcpy(h.variable, body + variable_start, h.variable_size);
  }
  return true;
}

// Scans in passes of up to 1024 bytes and tries each signature as part of a main header. On
// success the window stands just behind that header, with its data size pending for the next
// read_header.
bool AceReader::locate() {
  window_.rewind();
  remaining_data_ = 0;
  std::uint8_t buffer[kScratchSize] = {};
  std::size_t kept = 0;
  std::uint64_t total = 0;
  bool found = false;

  while (!found && window_.inside() && total < kSearchLimit) {
    const std::uint64_t pass_start = total;
    long got = window_.read(buffer + kept, kScratchSize - kept);
    if (got <= 0) break;
    total += static_cast<std::uint64_t>(got);
    const std::size_t filled = kept + static_cast<std::size_t>(got);
    // Signatures wholly inside the kept bytes were tried in the previous pass.
    std::size_t first = kept >= kSignatureSize ? kept - kSignatureSize + 1 : 0;
    for (std::size_t i = first; i + kSignatureSize <= filled && !found; ++i) {
      if (buffer[i] != '*' || std::memcmp(buffer + i, kSignature, kSignatureSize) != 0) continue;
      // buffer[0] lies at window offset pass_start - kept, and the block starts 7 bytes before its
      // signature. In a second pass with pass_start 1024 and kept 512, i = 100 means offset 612
      // and a block at 605.
      const std::uint64_t at = pass_start + i;
      if (at < kept + kMainSignatureOffset) continue;  // the block would start before the window
      window_.seek_to(at - kept - kMainSignatureOffset);
      // A failed candidate's data size must not move the next one.
      remaining_data_ = 0;
      // The signature may occur by chance, so the CRC and the type must agree as well. Passing
      // false keeps such a miss from being reported or setting broken_.
      found = read_header(false) && header_.type == kTypeMain;
      if (!found) remaining_data_ = 0;
    }
    if (found) break;
    // Trying a candidate moved the window, so it returns to the end of the scanned bytes.
    window_.seek_to(total);
    // After a full pass the last 512 bytes come to the front, so a signature split between two
    // reads is seen whole.
    std::memmove(buffer, buffer + kScratchSize / 2, kScratchSize / 2);
    kept = kScratchSize / 2;
  }

  if (!found) {
    error_box("\nInvalid archive file: %s\n", kArchiveName);
    window_.rewind();
    return false;
  }
  info_.solid = (header_.flags & kHdrSolid) != 0;
  info_.multi_volume = (header_.flags & kHdrMultiVolume) != 0;
  info_.volume = header_.main.volume;
  info_.time = header_.main.time;
  if (header_.flags & kHdrHasComment) report_header_comment(header_, "Main comment:");
  return true;
}

// Returns fewer than n bytes only when the entry's data runs out or the status is no longer ok.
// Short reads from the window are repeated, which lets BitReader::fill treat 0 as the end.
std::size_t AceReader::read_data(void* buffer, std::size_t n) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t total = 0;
  while (control_->ok() && n > 0 && remaining_data_ > 0) {
    std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(n, remaining_data_));
    remaining_data_ -= piece;
    std::size_t done = 0;
    while (done < piece) {
      long got = window_.read(out + done, piece - done);
      if (got < 0) {
        error_box("\nRead error\n");
        control_->set(ArchiveStatus::kReadError);
        return total + done;
      }
      // Both failures set kReadError, but only this one sets data_cut_short_, which tells a
      // truncated archive from a failing source. Bytes already delivered are still counted in the
      // result.
      if (got == 0) {
        data_cut_short_ = true;
        // The header promised more data than the archive holds: a cut-off download.
        diagnostic("\nError: archive ends inside an entry's data\n");
        error_box("\nRead error\n");
        control_->set(ArchiveStatus::kReadError);
        return total + done;
      }
      done += static_cast<std::size_t>(got);
    }
    out += piece;
    n -= piece;
    total += done;
  }
  return total;
}

}  // namespace pmsfx
