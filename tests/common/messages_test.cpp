/*
 * Checks what message boxes show and what they do to the state of the installation. A recording
 * sink receives each box and keeps the last title, text and style, which the tests compare along
 * with current_installation(). An error box changes the state only during a run: state 1 becomes 2
 * with abort reason 1, while 0 and 3 stay as they are.
 */
#include "common/messages.h"

#include <gtest/gtest.h>

#include "common/install_state.h"
#include "support/fresh_installation.h"

namespace pmsfx {
namespace {

struct RecordingSink : MessageSink {
  std::string title, text;
  bool had_title = false;
  std::uint32_t style = 0;
  int show(const char* t, const std::string& s, std::uint32_t st) override {
    // A null title and an empty one both end as "" in title, so had_title keeps them apart.
    had_title = t != nullptr;
    title = t ? t : "";
    text = s;
    style = st;
    return 1;
  }
};

class MessagesTest : public ::testing::Test, protected pmsfx::test::FreshInstallation {
 protected:
  void SetUp() override {
    set_message_sink(&sink);
    set_message_title(nullptr);
  }
  // The sink is a member of the test, so its pointer must be taken back before the fixture is
  // destroyed.
  void TearDown() override { set_message_sink(nullptr); }
  RecordingSink sink;
};

TEST_F(MessagesTest, InfoBoxBeforeHeaderHasNoTitleAndKeeps4095Characters) {
  std::string long_text(4095, 'x');
  EXPECT_EQ(info_box("%s", long_text.c_str()), 4095);
  EXPECT_FALSE(sink.had_title);
  EXPECT_EQ(sink.text, long_text);
  EXPECT_EQ(sink.style, 0x4030u);
  EXPECT_EQ(current_installation().state, 0);
}

TEST_F(MessagesTest, ErrorBoxMarksRunFailedOnceAndCarriesTitle) {
  set_message_title("Sample Installer");
  current_installation().state = 1;
  error_box("Error %d", 7);
  EXPECT_EQ(sink.title, "Sample Installer");
  EXPECT_EQ(sink.text, "Error 7");
  EXPECT_EQ(sink.style, 0x5040u);
  EXPECT_EQ(current_installation().state, 2);
  EXPECT_EQ(current_installation().abort_reason, 1);
  // A run already failed (for example cancelled by the user) keeps its reason.
  current_installation().abort_reason = 2;
  error_box("again");
  EXPECT_EQ(current_installation().abort_reason, 2);
}

// Outside a run (none yet, or one that completed) an error box changes neither value: later
// extractions and a later run do not inherit it.
TEST_F(MessagesTest, ErrorBoxOutsideARunChangesNoRunState) {
  for (int state : {0, 3}) {
    current_installation().state = state;
    current_installation().abort_reason = 0;
    error_box("Could not create destination file \"%s\".", "X");
    EXPECT_EQ(current_installation().state, state);
    EXPECT_EQ(current_installation().abort_reason, 0);
    EXPECT_EQ(sink.text, "Could not create destination file \"X\".");
  }
}

TEST_F(MessagesTest, FatalExitEndsWithCode) {
  // The call ends the process, so it runs in a child process whose exit code is compared.
  EXPECT_EXIT(fatal_exit(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace pmsfx
