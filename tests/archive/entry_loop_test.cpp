// The entry loop: how a walk ends, what the visitor is asked, and the reader's account of a
// damaged archive, for archives whole, cut and refused.
#include "archive/entry_loop.h"

#include <gtest/gtest.h>

#include "ace_test_util.h"
#include "archive/extraction.h"
#include "message_capture.h"

namespace pmsfx::test {
namespace {

// Decodes into memory; skips or stops at the entry with the given index.
class Recorder : public EntryVisitor {
 public:
  Recorder(int skip_at, int stop_at) : skip_at_(skip_at), stop_at_(stop_at) {}
  Plan entry(AceReader&) override {
    const int index = seen_++;
    if (index == stop_at_) return Plan::kStop;
    return index == skip_at_ ? Plan::kSkip : Plan::kDecode;
  }
  EntrySink& sink(AceReader&) override {
    sink_ = MemorySink();
    return sink_;
  }
  bool entry_done(AceReader&, bool crc_ok, bool) override {
    decoded.push_back(crc_ok ? sink_.bytes : "CRC error");
    return true;
  }
  std::vector<std::string> decoded;

 private:
  int skip_at_, stop_at_, seen_ = 0;
  MemorySink sink_;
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

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.what; }

class EntryLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(EntryLoop, EndsAsTheArchiveSays) {
  const LoopCase& c = GetParam();
  MessageCapture capture;
  MemorySource source(c.archive);
  ExtractionControl control;
  AceReader reader(control);
  reader.open(&source, 0, c.archive.size());
  AceDecoder decoder(reader);
  decoder.start();
  ASSERT_TRUE(reader.locate());
  Recorder recorder(c.skip_at, c.stop_at);
  EXPECT_EQ(walk_entries(reader, decoder, recorder), c.end);
  EXPECT_EQ(control.status(), c.status);
  EXPECT_EQ(recorder.decoded, c.decoded);
  EXPECT_EQ(reader.header_broken(), c.header_broken);
  EXPECT_EQ(reader.data_cut_short(), c.data_cut_short);
}

std::vector<LoopCase> loop_cases() {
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

INSTANTIATE_TEST_SUITE_P(Rows, EntryLoop, ::testing::ValuesIn(loop_cases()));

// An extractor without a host decodes every entry and writes nothing.
TEST(Extractor, WithoutAHostWritesNothing) {
  MessageCapture capture;
  const std::string archive = main_header() + file_header(stored_entry("a", "first"));
  MemorySource source(archive);
  Extractor extractor;
  const ArchiveResult result = extractor.extract_archive(&source, 0, archive.size(), "A");
  EXPECT_TRUE(result.ok());
  EXPECT_TRUE(extractor.found());
  EXPECT_TRUE(extractor.overwrite_all()) << "a name filter replaces without a question";
  EXPECT_TRUE(capture.boxes.empty());
}

}  // namespace
}  // namespace pmsfx::test
