#include "archive_walk.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "archive/ace_decoder.h"
#include "archive/ace_format.h"
#include "archive/archive_reader.h"
#include "archive/entry_loop.h"
#include "archive/entry_names.h"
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

std::string quoted_name(const std::string& name) { return "'" + printable_name(name) + "'"; }

// The walk's side of the entry loop: the entries as WalkEntry for the visitor, and the
// first problem in the tool's own words.
class ToolWalk : public EntryVisitor, public EntrySink {
 public:
  ToolWalk(const WalkVisitor& visitor, bool decode, std::uint64_t held, WalkResult& result)
      : visitor_(visitor), decode_(decode), held_(held), result_(result) {}

  bool before_header(AceReader& reader) override {
    if (!reader.control().ok()) return true;  // the loop ends on the status
    // Data the last header promised beyond the archive's end: it was cut off.
    if (reader.remaining_data() > held_ - std::min(held_, reader.window().offset())) {
      stop("the archive ends inside the data of entry " + quoted_name(last_name));
      return false;
    }
    return true;
  }

  Plan entry(AceReader& reader) override {
    const ArchiveHeader& header = reader.header();
    WalkEntry& e = entry_;
    e = WalkEntry{};
    e.name = std::string(header.name_bytes());
    e.size = header.file.original_size;
    e.packed = header.file.packed_size;
    e.time = header.file.time;
    e.attributes = header.file.attributes;
    e.crc = header.file.crc;
    e.method = header.file.method;
    e.dictionary_bits = ace::dict_bits_of_parameter(header.file.parameter);
    ++result_.entries;
    last_name = e.name;
    const std::string damage = entry_name_damage(e.name);
    if (!damage.empty()) {
      stop("entry " + quoted_name(e.name) + " is damaged: its name has " + damage);
      return Plan::kStop;
    }
    const bool wanted = visitor_.entry ? visitor_.entry(e) : true;
    return decode_ && wanted ? Plan::kDecode : Plan::kSkip;
  }

  EntrySink& sink(AceReader&) override { return *this; }
  bool write(const std::uint8_t* data, std::size_t n) override {
    return !visitor_.data || visitor_.data(data, n);
  }

  bool entry_done(AceReader& reader, bool crc_ok, bool stopped) override {
    if (stopped) {
      stop("entry " + quoted_name(entry_.name) + ": not written");
      return false;
    }
    if (!reader.control().ok()) return false;
    if (visitor_.done) visitor_.done(entry_, crc_ok);
    if (!crc_ok) fail("entry " + quoted_name(entry_.name) + ": CRC error (the data is damaged)");
    return true;
  }

  // A problem that ends the walk: it is the one reported.
  void stop(const std::string& problem) {
    ok = false;
    result_.problem = problem;
  }
  // A problem found along the way: reported unless another came first.
  void fail(const std::string& problem) {
    if (ok) stop(problem);
  }

  bool ok = true;
  std::string last_name;

 private:
  const WalkVisitor& visitor_;
  bool decode_;
  std::uint64_t held_;
  WalkResult& result_;
  WalkEntry entry_;
};

}  // namespace

WalkResult walk_archive(std::FILE* stream, std::uint64_t start, std::uint64_t size, bool decode,
                        const WalkVisitor& visitor) {
  WalkResult result;
  CaptureSink sink;
  set_message_sink(&sink);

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
  ExtractionControl control;
  AceReader reader(control);
  reader.open(&source, start, size);
  AceDecoder decoder(reader);
  decoder.start();
  ToolWalk walk(visitor, decode, held, result);
  if (!reader.locate()) {
    walk.fail(sink.first.empty() ? "no archive found" : sink.first);
  } else {
    result.solid = reader.info().solid;
    const WalkEnd end = walk_entries(reader, decoder, walk);
    if (end == WalkEnd::kHeaderCutShort)
      walk.stop(walk.last_name.empty()
                    ? std::string("the archive ends inside the first entry's header")
                    : "the archive ends inside the header after entry " +
                          quoted_name(walk.last_name));
    if (!control.ok())
      walk.fail(reader.data_cut_short()
                    ? "the archive ends inside the data of entry " + quoted_name(walk.last_name)
                    : "entry " + quoted_name(walk.last_name) + ": " +
                          (sink.first.empty() ? "cannot be decoded" : sink.first));
    // A header that fails its CRC, or one cut short, ends the reading before the window's
    // end: the rest of the archive is lost.
    if (reader.header_broken() || reader.window().offset() < size)
      walk.fail(walk.last_name.empty()
                    ? std::string("the first entry's header is damaged")
                    : "the header after entry " + quoted_name(walk.last_name) + " is damaged");
  }
  set_message_sink(nullptr);
  result.ok = walk.ok;
  result.status = control.status();
  return result;
}

}  // namespace pmsfx::build
