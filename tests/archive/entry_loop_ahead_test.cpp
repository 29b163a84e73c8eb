// The entry loop with a decode thread against the plain one: the same visitor calls, boxes,
// diagnostics, status and end for every archive, whole, cut and refused, and a walk the
// visitor ends in the middle of a large entry.
#include <gtest/gtest.h>

#include <thread>

#include "entry_loop_cases.h"

namespace pmsfx::test {
namespace {

struct Walked {
  WalkEnd end;
  ArchiveStatus status;
  std::vector<std::string> decoded, trace, boxes, diagnostics;
  bool decoded_elsewhere = false;  // on_decode_thread ran on another thread
};

Walked walk(const LoopCase& c, bool ahead, std::size_t refuse_after = SIZE_MAX) {
  MessageCapture capture;
  current_installation().state = 1;  // a running installation: error boxes fail it
  LocatedArchive a(c.archive);
  EXPECT_TRUE(a.located);
  Recorder recorder(c.skip_at, c.stop_at, &capture, refuse_after);
  Walked w{};
  const std::thread::id caller = std::this_thread::get_id();
  w.end = ahead ? walk_entries_ahead(
                      a.reader, a.decoder, recorder,
                      [&] { w.decoded_elsewhere = std::this_thread::get_id() != caller; })
                : walk_entries(a.reader, a.decoder, recorder);
  w.status = a.control.status();
  w.decoded = recorder.decoded;
  w.trace = recorder.trace;
  w.boxes = capture.boxes;
  w.diagnostics = MessageCapture::diagnostics();
  return w;
}

void expect_same(const Walked& plain, const Walked& ahead, const char* what) {
  EXPECT_EQ(ahead.end, plain.end) << what;
  EXPECT_EQ(ahead.status, plain.status) << what;
  EXPECT_EQ(ahead.decoded, plain.decoded) << what;
  EXPECT_EQ(ahead.trace, plain.trace) << what;
  EXPECT_EQ(ahead.boxes, plain.boxes) << what;
  EXPECT_EQ(ahead.diagnostics, plain.diagnostics) << what;
  EXPECT_TRUE(ahead.decoded_elsewhere) << what;
}

std::vector<LoopCase> ahead_cases() {
  std::vector<LoopCase> cases = loop_cases();
  // Entries of many blocks, more than the ring holds: the decode thread waits for room.
  std::string big;
  for (std::size_t i = 0; big.size() < 3'000'000; ++i) big += std::to_string(i * 7919) + ' ';
  const std::string head = main_header() + file_header(stored_entry("a", big));
  cases.push_back({"large entries",
                   head + file_header(stored_entry("b", big.substr(1000))),
                   -1,
                   -1,
                   WalkEnd::kEnd,
                   ArchiveStatus::kOk,
                   {big, big.substr(1000)}});
  cases.push_back({"cut inside a large entry",
                   head.substr(0, head.size() - 5000),
                   -1,
                   -1,
                   WalkEnd::kStatus,
                   ArchiveStatus::kReadError,
                   {"CRC error"},
                   false,
                   true});
  return cases;
}

class EntryLoopAhead : public ::testing::TestWithParam<LoopCase> {};

TEST_P(EntryLoopAhead, MakesTheCallsAndShowsTheMessagesOfThePlainLoop) {
  const LoopCase& c = GetParam();
  const Walked plain = walk(c, false);
  EXPECT_EQ(plain.end, c.end);
  EXPECT_EQ(plain.decoded, c.decoded);
  expect_same(plain, walk(c, true), c.what);
}

INSTANTIATE_TEST_SUITE_P(Rows, EntryLoopAhead, ::testing::ValuesIn(ahead_cases()));

// A visitor that refuses the rest of a large entry ends its decoding there; the decode
// thread, far ahead or waiting for room, stops and the walk returns.
TEST(EntryLoopAhead, EndsWhereTheSinkRefusesMore) {
  const LoopCase c = ahead_cases()[ahead_cases().size() - 2];
  for (std::size_t refuse_after : {std::size_t{1}, std::size_t{100'000}, std::size_t{2'500'000}}) {
    const Walked plain = walk(c, false, refuse_after);
    EXPECT_EQ(plain.decoded, (std::vector<std::string>{"CRC error", "CRC error"}));
    expect_same(plain, walk(c, true, refuse_after), "refused");
  }
}

}  // namespace
}  // namespace pmsfx::test
