/*
 * Moves an archive's file entries block by block through one reused buffer into the visitor's
 * sinks, with the reader's control as the shared status that ends the walk.
 */
#include "archive/entry_loop.h"

#include <memory>
#include <new>

namespace pmsfx {

WalkEnd walk_entries(AceReader& reader, AceDecoder& decoder, EntryVisitor& visitor,
                     std::size_t block) {
  ExtractionControl& control = reader.control();
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[block]);
  // The walk ends at the status check below, after one before_header call, so the null buffer is
  // not reached.
  if (!buffer) control.set(ArchiveStatus::kNoMemory);
  for (;;) {
    if (!visitor.before_header(reader)) return WalkEnd::kStopped;
    if (!control.ok()) return WalkEnd::kStatus;
    if (!reader.read_header(true))
      return reader.header_cut_short() ? WalkEnd::kHeaderCutShort : WalkEnd::kEnd;
    if (reader.header().type != ace::kTypeFile) continue;
    const EntryVisitor::Plan plan = visitor.entry(reader);
    if (plan == EntryVisitor::Plan::kStop) return WalkEnd::kStopped;
    if (plan == EntryVisitor::Plan::kSkip) continue;

    decoder.start_entry();
    // Back to the status check at the top, without an entry_done call for this entry.
    if (!control.ok()) continue;
    EntrySink& sink = visitor.sink(reader);
    if (!control.ok()) continue;
    bool stopped = false;
    while (control.ok()) {
      const std::size_t n = decoder.decode_block(buffer.get(), block);
      if (n == 0) break;
      if (!sink.write(buffer.get(), n)) {
        stopped = true;
        break;
      }
    }
    // Also reached after a failure or refusal mid-entry, when the CRC covers only the bytes
    // decoded so far.
    const bool crc_ok = decoder.entry_crc() == reader.header().file.crc;
    if (!visitor.entry_done(reader, crc_ok, stopped)) return WalkEnd::kStopped;
  }
}

}  // namespace pmsfx
