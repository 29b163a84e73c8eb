// The one loop over an archive: read a header, decode its entry, hand the bytes to a sink.
// The installer's extraction, the builder's list, verify, extract and unace, the fuzz
// target, the tests and the benchmark all read archives through it.
#pragma once

#include <cstddef>

#include "archive/ace_decoder.h"
#include "archive/archive_reader.h"
#include "archive/entry_sink.h"

namespace pmsfx {

// What the loop asks its user at each file entry.
class EntryVisitor {
 public:
  virtual ~EntryVisitor() = default;
  // Before each header is read; false ends the walk (kStopped).
  virtual bool before_header(AceReader&) { return true; }
  enum class Plan { kDecode, kSkip, kStop };
  // A file header was read (reader.header()): decode the entry, skip it undecoded, or end
  // the walk before it.
  virtual Plan entry(AceReader& reader) = 0;
  // The entry's decoder is ready and the status is still kOk: the sink its bytes go to.
  virtual EntrySink& sink(AceReader& reader) = 0;
  // The entry was decoded as far as it goes. crc_ok: whether the bytes decoded match the
  // header's CRC; stopped: the sink refused more. False ends the walk (kStopped).
  virtual bool entry_done(AceReader&, bool /*crc_ok*/, bool /*stopped*/) { return true; }
};

enum class WalkEnd {
  kEnd,             // no further header: the archive's end, or a header that failed its CRC
  kHeaderCutShort,  // the archive ended inside a header
  kStatus,          // the status is no longer kOk
  kStopped,         // the visitor ended the walk
};

// Walks the entries behind the current header of a located archive (AceReader::locate),
// decoding in blocks of `block` bytes with a started decoder.
WalkEnd walk_entries(AceReader& reader, AceDecoder& decoder, EntryVisitor& visitor,
                     std::size_t block = 2048);

}  // namespace pmsfx
