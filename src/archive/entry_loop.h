// The one loop over an archive: read a header, decode its entry, hand the bytes to a sink.
// The installer's extraction, the builder's list, verify, extract and unace, the fuzz
// target, the tests and the benchmark all read archives through it.
#pragma once

#include <cstddef>
#include <functional>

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

// The same walk with the decoding on a thread of its own, running up to about 1 MiB of
// decoded bytes ahead of the visitor, whose calls stay on the calling thread, in the order
// and at the points walk_entries makes them (blocks of 2048 bytes). What the decode thread
// would show or set (error boxes, diagnostics, a status) is held and shown or set on the
// calling thread when the walk reaches the point where walk_entries would have: the visitor
// sees the same calls, messages and status in the same order. The decode thread decodes
// every file entry whole, so this walk is for visitors that do not skip and sinks that do not
// refuse: a skipped entry, or the rest of a refused one, is decoded and dropped (a skipped
// entry the decoder refuses ends the walk, and in a solid archive the entries after a
// refused one decode whole where the plain walk lacks their dictionary). on_decode_thread
// runs first on the decode thread (where it may run). Where no thread or buffer can be had,
// it is walk_entries.
WalkEnd walk_entries_ahead(AceReader& reader, AceDecoder& decoder, EntryVisitor& visitor,
                           const std::function<void()>& on_decode_thread);

}  // namespace pmsfx
