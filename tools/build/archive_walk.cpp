#include "archive_walk.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "archive/ace_decoder.h"
#include "archive/ace_format.h"
#include "archive/archive_reader.h"
#include "archive/entry_names.h"
#include "archive/extraction_state.h"
#include "common/messages.h"
#include "source_tree.h"

namespace pmsfx::build {

namespace {

// Collects what the engine would show the user, so the tool can say it on one line.
class CaptureSink : public MessageSink {
 public:
  int show(const char*, const std::string& text, std::uint32_t) override {
    if (first.empty()) {
      first = text;
      while (!first.empty() && (first.front() == '\n')) first.erase(first.begin());
      while (!first.empty() && (first.back() == '\n')) first.pop_back();
    }
    return 1;
  }
  std::string first;
};

bool broken_archive = false;
bool data_cut_short = false;
void listen(const char* text) {
  const std::string said(text);
  if (said.find("archive is broken") != std::string::npos) broken_archive = true;
  if (said.find("ends inside an entry's data") != std::string::npos) data_cut_short = true;
}

std::string quoted_name(const std::string& name) { return "'" + printable_name(name) + "'"; }

}  // namespace

WalkResult walk_archive(std::FILE* stream, std::uint64_t start, std::uint64_t size, bool decode,
                        const WalkVisitor& visitor) {
  WalkResult result;
  CaptureSink sink;
  set_message_sink(&sink);
  set_diagnostic_sink(listen);
  broken_archive = false;
  data_cut_short = false;

  // The bytes the file really holds of the window: a cut file ends before its section says.
  std::uint64_t held = size;
  if (fseeko(stream, 0, SEEK_END) == 0) {
    const off_t end = ftello(stream);
    if (end >= 0)
      held = std::min(size, static_cast<std::uint64_t>(end) > start
                                ? static_cast<std::uint64_t>(end) - start
                                : 0);
  }
  fseeko(stream, static_cast<off_t>(start), SEEK_SET);
  StdioSource source(stream);
  ExtractionStatus = 0;
  reset_reader();
  reset_decoder();
  set_archive_window(&source, start, size);
  start_engine();
  std::string last_name;
  bool ok = locate_archive();
  if (!ok) {
    result.problem = sink.first.empty() ? "no archive found" : sink.first;
  } else {
    result.solid = archive_info.solid;
    std::vector<std::uint8_t> buffer(2048);
    for (;;) {
      if (ExtractionStatus != 0) break;
      // Data the last header promised beyond the archive's end: it was cut off.
      if (remaining_data > held - std::min(held, archive_window.offset())) {
        ok = false;
        result.problem = "the archive ends inside the data of entry " + quoted_name(last_name);
        break;
      }
      if (!read_header(true)) {
        if (header_cut_short()) {
          ok = false;
          result.problem =
              last_name.empty()
                  ? std::string("the archive ends inside the first entry's header")
                  : "the archive ends inside the header after entry " + quoted_name(last_name);
        }
        break;
      }
      if (archive_header.type != ace::kTypeFile) continue;
      WalkEntry e;
      e.name = std::string(archive_header.name_bytes());
      e.size = archive_header.file.original_size;
      e.packed = archive_header.file.packed_size;
      e.time = archive_header.file.time;
      e.attributes = archive_header.file.attributes;
      e.crc = archive_header.file.crc;
      e.method = archive_header.file.method;
      e.dictionary_bits = ace::dict_bits_of_parameter(archive_header.file.parameter);
      ++result.entries;
      last_name = e.name;
      const std::string damage = entry_name_damage(e.name);
      if (!damage.empty()) {
        ok = false;
        result.problem = "entry " + quoted_name(e.name) + " is damaged: its name has " + damage;
        break;
      }
      bool wanted = visitor.entry ? visitor.entry(e) : true;
      if (!decode || !wanted) continue;
      start_entry();
      if (ExtractionStatus != 0) break;
      bool stopped = false;
      while (ExtractionStatus == 0) {
        std::size_t n = decode_block(buffer.data(), buffer.size());
        if (n == 0) break;
        if (visitor.data && !visitor.data(buffer.data(), n)) {
          stopped = true;
          break;
        }
      }
      if (stopped) {
        ok = false;
        result.problem = "entry " + quoted_name(e.name) + ": not written";
        break;
      }
      if (ExtractionStatus != 0) break;
      bool crc_ok = entry_crc() == e.crc;
      if (visitor.done) visitor.done(e, crc_ok);
      if (!crc_ok && ok) {
        ok = false;
        result.problem = "entry " + quoted_name(e.name) + ": CRC error (the data is damaged)";
      }
    }
    if (ExtractionStatus != 0 && ok) {
      ok = false;
      result.problem = data_cut_short
                           ? "the archive ends inside the data of entry " + quoted_name(last_name)
                           : "entry " + quoted_name(last_name) + ": " +
                                 (sink.first.empty() ? "cannot be decoded" : sink.first);
    }
    // A header that fails its CRC, or one cut short, ends the reading before the window's
    // end: the rest of the archive is lost.
    if (ok && (broken_archive || archive_window.offset() < size)) {
      ok = false;
      result.problem = last_name.empty()
                           ? std::string("the first entry's header is damaged")
                           : "the header after entry " + quoted_name(last_name) + " is damaged";
    }
  }
  stop_engine();
  set_archive_window(nullptr, 0, 0);
  set_diagnostic_sink(nullptr);
  set_message_sink(nullptr);
  result.ok = ok;
  return result;
}

}  // namespace pmsfx::build
