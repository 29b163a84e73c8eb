// The entry loop: how a walk ends, what the visitor is asked, and the reader's account of a
// damaged archive, for archives whole, cut and refused.
#include "archive/entry_loop.h"

#include <gtest/gtest.h>

#include "archive/extraction.h"
#include "entry_loop_cases.h"

namespace pmsfx::test {
namespace {

class EntryLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(EntryLoop, EndsAsTheArchiveSays) {
  const LoopCase& c = GetParam();
  MessageCapture capture;
  LocatedArchive a(c.archive);
  ASSERT_TRUE(a.located);
  Recorder recorder(c.skip_at, c.stop_at);
  EXPECT_EQ(walk_entries(a.reader, a.decoder, recorder), c.end);
  EXPECT_EQ(a.control.status(), c.status);
  EXPECT_EQ(recorder.decoded, c.decoded);
  EXPECT_EQ(a.reader.header_broken(), c.header_broken);
  EXPECT_EQ(a.reader.data_cut_short(), c.data_cut_short);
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
