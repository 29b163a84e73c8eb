// The entry loop's cases: archives whole, cut and refused, and a visitor that records what
// it is asked.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ace_test_util.h"
#include "archive/entry_loop.h"
#include "message_capture.h"

namespace pmsfx::test {

// Decodes into memory; skips or stops at the entry with the given index, or takes at most
// refuse_after bytes of an entry. Keeps a trace of its calls, each with the count of boxes
// and diagnostics shown before it, so that walks can be compared call by call.
class Recorder : public EntryVisitor {
 public:
  Recorder(int skip_at, int stop_at, const MessageCapture* capture = nullptr,
           std::size_t refuse_after = SIZE_MAX)
      : skip_at_(skip_at), stop_at_(stop_at), capture_(capture), refuse_after_(refuse_after) {}
  bool before_header(AceReader&) override {
    note("header");
    return true;
  }
  Plan entry(AceReader& reader) override {
    note("entry " + std::string(reader.header().name_bytes()));
    const int index = seen_++;
    if (index == stop_at_) return Plan::kStop;
    return index == skip_at_ ? Plan::kSkip : Plan::kDecode;
  }
  EntrySink& sink(AceReader&) override {
    note("sink");
    sink_ = MemorySink(refuse_after_);
    return sink_;
  }
  bool entry_done(AceReader&, bool crc_ok, bool stopped) override {
    note(std::string("done") + (crc_ok ? "" : " crc") + (stopped ? " stopped" : ""));
    decoded.push_back(crc_ok ? sink_.bytes : "CRC error");
    return true;
  }
  std::vector<std::string> decoded;
  std::vector<std::string> trace;

 private:
  void note(const std::string& call) {
    if (!capture_) return;
    trace.push_back(call + " after " + std::to_string(capture_->boxes.size()) + "/" +
                    std::to_string(MessageCapture::diagnostics().size()));
  }
  int skip_at_, stop_at_;
  const MessageCapture* capture_;
  std::size_t refuse_after_;
  int seen_ = 0;
  MemorySink sink_;
};

// An archive in memory, located, with a started decoder: what a walk starts from.
struct LocatedArchive {
  explicit LocatedArchive(const std::string& bytes) : source(bytes) {
    reader.open(&source, 0, bytes.size());
    decoder.start();
    located = reader.locate();
  }
  MemorySource source;
  ExtractionControl control;
  AceReader reader{control};
  AceDecoder decoder{reader};
  bool located = false;
};

struct LoopCase {
  const char* what;
  std::string archive;
  int skip_at = -1, stop_at = -1;
  WalkEnd end;
  ArchiveStatus status;
  std::vector<std::string> decoded;
  bool header_broken = false, data_cut_short = false;
};

inline void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.what; }

inline std::vector<LoopCase> loop_cases() {
  const std::string head = main_header() + file_header(stored_entry("a", "first"));
  const std::string second = file_header(stored_entry("b", std::string(3000, 'b')));
  FileEntry broken = stored_entry("b", "x");
  broken.crc_override = 1;
  FileEntry encrypted = stored_entry("b", "x");
  encrypted.flags = ace::kHdrEncrypted;
  FileEntry wrong_crc = stored_entry("b", "x");
  wrong_crc.crc ^= 1;
  return {
      {"whole",
       head + second,
       -1,
       -1,
       WalkEnd::kEnd,
       ArchiveStatus::kOk,
       {"first", std::string(3000, 'b')}},
      {"skipped entry",
       head + second,
       0,
       -1,
       WalkEnd::kEnd,
       ArchiveStatus::kOk,
       {std::string(3000, 'b')}},
      {"stopped by the visitor",
       head + second,
       -1,
       1,
       WalkEnd::kStopped,
       ArchiveStatus::kOk,
       {"first"}},
      {"CRC error",
       head + file_header(wrong_crc),
       -1,
       -1,
       WalkEnd::kEnd,
       ArchiveStatus::kOk,
       {"first", "CRC error"}},
      {"header cut short",
       head + second.substr(0, 10),
       -1,
       -1,
       WalkEnd::kHeaderCutShort,
       ArchiveStatus::kOk,
       {"first"}},
      {"header fails its CRC",
       head + file_header(broken),
       -1,
       -1,
       WalkEnd::kEnd,
       ArchiveStatus::kOk,
       {"first"},
       true},
      {"data cut short",
       head + second.substr(0, second.size() - 100),
       -1,
       -1,
       WalkEnd::kStatus,
       ArchiveStatus::kReadError,
       {"first", "CRC error"},
       false,
       true},
      {"encrypted entry",
       head + file_header(encrypted),
       -1,
       -1,
       WalkEnd::kStatus,
       ArchiveStatus::kRefused,
       {"first"}},
  };
}

}  // namespace pmsfx::test
