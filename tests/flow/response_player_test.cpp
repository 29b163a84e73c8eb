// The response player driving a page on this thread through the agent: every step, the
// standing answers for message boxes and the overwrite question, and the failures.
#include "startup/response/response_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/install_state.h"
#include "install/destination.h"
#include "platform/pm/agent/agent.h"
#include "support/fresh_installation.h"
#include "toolkit/toolkit.h"

namespace pmsfx::response {
namespace {

using namespace std::chrono_literals;

// Drives the response player against a real page whose message loop runs on the test's own thread.
// Each test hands a script to play(), which parses it, starts the player and runs the loop, so the
// effects of the steps reach the fixture through hook() and on_message(). Some buttons there raise
// questions or start a pretend run, and the outcomes are kept in commands_ and results_. Failures
// come in through failed(), under a mutex; a helper thread then answers the box left open, since
// the loop's own thread is held inside it.
class ResponsePlayerTest;
ResponsePlayerTest* current_test = nullptr;

// Order matters here: current_test and the helper must be in place before a script plays, and both
// threads must have ended before the members they use go away.
class ResponsePlayerTest : public ::testing::Test, protected pmsfx::test::FreshInstallation {
 protected:
  // The whole suite shares one queue. It belongs to the thread that creates it, so play() has to
  // run its loop on this same thread; other threads only post to it.
  static void SetUpTestSuite() {
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    bk_init(0);
  }

  void SetUp() override {
    current_test = this;
    // A thread of its own, because the main thread sits inside WinMessageBox while a box is open
    // and cannot answer it itself.
    helper_ = std::thread([this] { close_failed_boxes(); });
    build_page();
  }

  void TearDown() override {
    {
      std::lock_guard lock(m_);
      // Set under the mutex: otherwise the change could fall between the helper's test of its
      // condition and its going to sleep, and join() would hang.
      stop_ = true;
    }
    cv_.notify_all();
    helper_.join();
    // Joinable only if button 207 was pressed. Destroying a thread object that is still joinable
    // would terminate the program.
    if (run_thread_.joinable()) run_thread_.join();
    // A headless box raised after play() still reports through the fail handler, which captures
    // this fixture, so the answerers must go before the fixture does.
    agent::clear_message_box_answerer();
    agent::clear_dialog_answerer();
    WinDestroyWindow(frame_);
    current_test = nullptr;
  }

  // A page as an installer would show it.
  void build_page() {
    frame_ = bk_window_new(HWND_DESKTOP, "Player page", FCF_TITLEBAR | FCF_SYSMENU);
    HWND column = bk_box_new(BOXVERT, 2);
    bk_box_pack_start(frame_, column, 0, 0, 1, 1, 0);
    entry_ = bk_entryfield_new("old text", 12);
    check_ = bk_checkbox_new("Make objects", 30);
    radio_ = bk_radiobutton_new("Full", 31);
    // Made without an id; the scripts reach it as id 0.
    list_ = bk_listbox_new();
    for (const char* item : {"Alpha", "Beta", "Gamma"})
      WinSendMsg(list_, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(item));
    combo_ = bk_combobox_new("", 40);
    for (const char* item : {"Alpha", "Beta", "Gamma"})
      WinSendMsg(combo_, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(item));
    spin_free_ = bk_spinbutton_new("1", 41);
    spin_array_ = bk_spinbutton_new("", 42);
    // Static, so the array outlives this function whether or not the spin button copies it.
    static const char* sizes[] = {"Small", "Medium", "Large"};
    WinSendMsg(spin_array_, SPBM_SETARRAY, MPFROMP(sizes), MPFROMLONG(3));
    spin_limits_ = bk_spinbutton_new("", 43);
    // The upper limit comes first, then the lower: the values run from 1 to 10, and index 4 stands
    // for 5.
    WinSendMsg(spin_limits_, SPBM_SETLIMITS, MPFROMLONG(10), MPFROMLONG(1));
    for (HWND w : {entry_, check_, radio_, list_}) bk_box_pack_start(column, w, 200, 24, 1, 0, 2);
    HWND spins = bk_box_new(BOXHORZ, 2);
    bk_box_pack_start(column, spins, 0, 0, 1, 0, 0);
    for (HWND w : {combo_, spin_free_, spin_array_, spin_limits_})
      bk_box_pack_start(spins, w, 100, 24, 0, 0, 1);
    HWND row = bk_box_new(BOXHORZ, 2);
    bk_box_pack_start(column, row, 0, 0, 1, 0, 0);
    // 101 and 102 only leave their id in commands_; the ids from 201 up each have a case in
    // on_message().
    for (int id : {101, 102, 201, 202, 203, 204, 205, 206, 207, 208}) {
      std::string text = id == 101 ? "~Next >" : id == 102 ? "~Cancel" : std::to_string(id);
      bk_box_pack_start(row, bk_button_new(text.c_str(), static_cast<ULONG>(id)), 40, 24, 0, 0, 1);
    }
    bk_window_set_pos_size(frame_, 10, 10, 600, 300);
    bk_window_show(frame_);
  }

  // Plays the script against the page until its close step ends the loop, or, with
  // end_after, until the player is through and no message box is left open.
  void play(const std::string& script, std::chrono::milliseconds timeout = 20s,
            bool headless = true, bool end_after = false) {
    ParseResult parsed = parse_response(script);
    // A failed ASSERT_TRUE returns from play() alone, so the calling test still goes on to its own
    // checks.
    ASSERT_TRUE(parsed.ok) << parsed.error;
    PlayerSettings settings;
    settings.file_name = "steps.txt";
    settings.step_timeout = timeout;
    settings.headless = headless;
    // This handler returns, so the player can go on to the next step after a failure;
    // AStepWhoseWindowNeverComesEndsTheRun counts on that.
    settings.fail = [this](const std::string& message) { failed(message); };
    start_player(std::move(parsed.steps), std::move(settings));
    // The loop below occupies this thread, so another one has to watch for the end and post
    // WM_QUIT.
    std::thread ender;
    if (end_after)
      ender = std::thread([this] {
        wait_done();
        // Bounded at 6000 rounds of 5 ms, 30 s plus the idle waits. After that WM_QUIT goes out
        // regardless.
        for (int i = 0; i < 6000; ++i) {
          agent::wait_all_idle();  // a question the last step led to is up by then
          {
            std::lock_guard lock(m_);
            // Both tests are needed: the count covers a failure the helper has not picked up yet,
            // the agent covers a box the helper has already counted down but not yet closed.
            if (boxes_to_close_ == 0 && !agent::open_message_box()) break;
          }
          std::this_thread::sleep_for(5ms);
        }
        WinPostQueueMsg(hmq_, WM_QUIT, MPVOID, MPVOID);
      });
    bk_main_loop(hab_, &hook);
    // After a close step the player may still be waiting for a program that has left its
    // loop to settle; nothing here depends on it then.
    if (ender.joinable()) ender.join();
  }

  static void wait_done() {
    // Gives up after 6000 polls of 5 ms, about 30 s, which leaves room for one step to use up the
    // default timeout of 20 s.
    for (int i = 0; i < 6000 && !player_done(); ++i) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(player_done());
  }

  void failed(const std::string& message) {
    {
      std::lock_guard lock(m_);
      failures_.push_back(message);
      // The wording of the message tells whether a box was left open. The search is case-sensitive
      // and covers the screen listing too, so a page text containing "question" would also count
      // and leave the helper waiting to answer a box.
      if (message.find("message box") != std::string::npos ||
          message.find("question") != std::string::npos)
        ++boxes_to_close_;
    }
    cv_.notify_all();
    // Ends the loop in play(), so a script that is meant to fail needs no close step.
    if (quit_on_failure_) WinPostQueueMsg(hmq_, WM_QUIT, MPVOID, MPVOID);
  }

  // A box that a failure left open is closed with No, as a person would.
  void close_failed_boxes() {
    std::unique_lock lock(m_);
    for (;;) {
      cv_.wait(lock, [&] { return stop_ || boxes_to_close_ > 0; });
      if (stop_) return;
      --boxes_to_close_;
      // Released while answering, because failed(), failures() and the ending thread in play()
      // need the mutex in the meantime.
      lock.unlock();
      EXPECT_TRUE(agent::answer_message_box(MBID_NO));
      lock.lock();
    }
  }

  std::vector<std::string> failures() {
    std::lock_guard lock(m_);
    return failures_;
  }

  // Static because the main loop takes a plain function; current_test leads back to the fixture.
  // Reporting the message as not handled leaves the normal processing in place, so the hook only
  // listens.
  static std::int32_t hook(HWND, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (current_test) current_test->on_message(msg, mp1, mp2);
    return kHookNotHandled;
  }

  void on_message(ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The high half of mp1 holds the notification code, the low half the id of the control.
    if (msg == WM_CONTROL && SHORT2FROMMP(mp1) == LN_SELECT) ++list_selections_;
    if (msg != WM_COMMAND) return;
    (void)mp2;
    USHORT id = SHORT1FROMMP(mp1);
    // Recorded before any box opens, so the press is on the list even while its question waits.
    commands_.push_back(id);
    // WinMessageBox runs a loop of its own and returns once the box is answered, so results_ holds
    // the answers in the order they were given.
    auto ask = [&](const char* text, ULONG style) {
      results_.push_back(
          static_cast<int>(WinMessageBox(HWND_DESKTOP, frame_, text, "Question", 0, style)));
    };
    switch (id) {
      case 201:
        ask("Replace C:\\A.TXT?", MB_YESNO);
        break;
      case 202:
        ask("Replace C:\\OTHER.TXT?", MB_YESNOCANCEL);
        break;
      case 203:
        ask("Done.", MB_OK);
        break;
      case 204:
        ask("Really?", MB_YESNO);
        break;
      case 205:
        ask("Unknown question?", MB_YESNO);
        break;
      case 206:
        results_.push_back(ask_confirm("The file %s exists. Replace it?", "C:\\A.TXT"));
        break;
      // One press per test at most: assigning to run_thread_ while it is still joinable would
      // terminate the program.
      case 207:
        // An installation run on a thread of its own, with a queue as the real one has.
        run_thread_ = std::thread([] {
          HAB hab = WinInitialize(0);
          HMQ hmq = WinCreateMsgQueue(hab, 0);
          current_installation().state = 1;
          // Holds the running state for a while, so that a "wait run" returning too early would
          // let button 208 record something other than 3.
          std::this_thread::sleep_for(50ms);
          current_installation().state = 3;
          WinDestroyMsgQueue(hmq);
          WinTerminate(hab);
        });
        break;
      case 208:
        results_.push_back(current_installation().state);
        break;
      default:
        break;
    }
  }

  static std::string text_of(HWND w) {
    // A longer text comes back cut to 255 characters, leaving room for the closing zero.
    char text[256] = {};
    WinQueryWindowText(w, sizeof text, text);
    return text;
  }

  static inline HAB hab_ = NULLHANDLE;
  static inline HMQ hmq_ = NULLHANDLE;
  HWND frame_ = NULLHANDLE, entry_ = NULLHANDLE, check_ = NULLHANDLE, radio_ = NULLHANDLE,
       list_ = NULLHANDLE, combo_ = NULLHANDLE, spin_free_ = NULLHANDLE, spin_array_ = NULLHANDLE,
       spin_limits_ = NULLHANDLE;
  std::vector<USHORT> commands_;  // main thread only
  std::vector<int> results_;      // main thread only
  int list_selections_ = 0;       // main thread only
  // Turned off where a question stays open: a WM_QUIT posted then would be read by the box's own
  // loop, which takes from the same queue.
  bool quit_on_failure_ = true;
  std::thread helper_, run_thread_;
  // Guards failures_, boxes_to_close_ and stop_, which more than one thread touches.
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::string> failures_;
  // Failures whose box the helper has yet to take on.
  int boxes_to_close_ = 0;
  bool stop_ = false;
};

TEST_F(ResponsePlayerTest, EveryStepWorksItsControl) {
  play(
      "press 101            # by id\n"
      "press \"Cancel\"       # by text, without the mnemonic's tilde\n"
      "type 12 \"C:\\NEW\"\n"
      "check 30\n"
      "uncheck 30\n"
      "check 30\n"
      "check 30             # already checked: nothing to do\n"
      "check 31\n"
      "select 0 1\n"
      "select 0 \"Gam*\"\n"
      "close\n");
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(failures().empty()) << failures().front();
  EXPECT_EQ(commands_, (std::vector<USHORT>{101, 102}));
  EXPECT_EQ(text_of(entry_), "C:\\NEW");
  EXPECT_EQ(bk_checkbox_query(check_), 1u);
  EXPECT_EQ(bk_checkbox_query(radio_), 1u);
  // Indexes count from 0: the first selection took Beta (1), then "Gam*" moved it to Gamma (2).
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list_, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)), 2);
  EXPECT_GE(list_selections_, 2);  // the owner heard of both selections
}

TEST_F(ResponsePlayerTest, TypeAndSelectDriveCombinationBoxesAndSpinButtons) {
  play(
      "type 40 \"Bet\"         # the entry part only: the list keeps its items\n"
      "select 41 \"7\"         # a spin button without values takes the text\n"
      "select 42 \"Med*\"      # one with an array: the matching value\n"
      "select 43 4             # one with limits 1 to 10: the fifth value\n"
      "close\n");
  EXPECT_TRUE(failures().empty()) << failures().front();
  EXPECT_EQ(text_of(combo_), "Bet");
  // Still three items, so typing "Bet" neither added an entry nor completed it to Beta.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(combo_, LM_QUERYITEMCOUNT, MPVOID, MPVOID)), 3);
  EXPECT_EQ(text_of(spin_free_), "7");
  EXPECT_EQ(text_of(spin_array_), "Medium");
  EXPECT_EQ(text_of(spin_limits_), "5");
}

TEST_F(ResponsePlayerTest, ComboAndSpinSelectionsThatDoNotExistEndTheRun) {
  struct Case {
    const char* step;
    const char* message;
  };
  // None of these scripts has a close step; the failure itself ends the loop. Index 10 is the
  // first one out of range, as the limits 1 to 10 give indexes 0 to 9.
  for (const Case& c : {Case{"select 40 \"Delta\"\n", "has no item \"Delta\""},
                        Case{"select 43 10\n", "spin button with id 43 has no value 10"},
                        Case{"select 42 \"Huge\"\n", "has no value \"Huge\""}}) {
    SCOPED_TRACE(c.step);
    failures_.clear();
    play(c.step, 2s);
    ASSERT_EQ(failures().size(), 1u);
    EXPECT_NE(failures()[0].find(c.message), std::string::npos) << failures()[0];
  }
  // The combination box selects by text too.
  failures_.clear();
  // Played on the same page after three failed runs, which also shows that the player can be
  // started again.
  play("select 40 \"Gam*\"\nclose\n");
  EXPECT_TRUE(failures().empty()) << failures().front();
  EXPECT_EQ(text_of(combo_), "Gamma");
}

TEST_F(ResponsePlayerTest, StandingAnswersLatestFirst) {
  play(
      "answer \"Replace*\" yes\n"
      "press 201\n"
      "answer \"Replace*\" no       # replaces the earlier answer\n"
      "press 201\n"
      "answer \"Replace C:\\OTHER*\" cancel\n"
      "press 202                   # both patterns match: the later one decides\n"
      "press 201\n"
      "press 203                   # a notice needs no answer\n"
      "close\n");
  EXPECT_TRUE(failures().empty()) << failures().front();
  // The fourth result is No because "Replace C:\OTHER*" does not match the question about
  // C:\A.TXT, so the search falls back to the older "Replace*".
  EXPECT_EQ(results_, (std::vector<int>{MBID_YES, MBID_NO, MBID_CANCEL, MBID_NO, MBID_OK}));
}

// The third answer repeats the first pattern and must win over the cancel given in between.
// Repeating a pattern therefore makes it the latest again, rather than changing it at its old
// place.
TEST_F(ResponsePlayerTest, TheOverwriteQuestionTakesItsFourAnswers) {
  play(
      "answer \"*exists*\" all\n"
      "press 206\n"
      "answer \"The file C:\\A.TXT exists*\" cancel\n"
      "press 206\n"
      "answer \"*exists*\" yes\n"
      "press 206\n"
      "close\n");
  EXPECT_TRUE(failures().empty()) << failures().front();
  EXPECT_EQ(results_, (std::vector<int>{kConfirmAll, kConfirmCancel, kConfirmYes}));
}

TEST_F(ResponsePlayerTest, WaitRunWaitsForTheRunToEnd) {
  play(
      "press 207\n"
      "wait run\n"
      "press 208\n"
      "close\n");
  EXPECT_TRUE(failures().empty()) << failures().front();
  // Button 208 records the state at the moment it is pressed, so 3 shows that the step was held
  // back until the run had ended.
  EXPECT_EQ(results_, std::vector<int>{3});
}

// No close step in these: closing the page under a question left open would end the
// question's dialog loop. A run would have ended at the failure; here the box is closed.
TEST_F(ResponsePlayerTest, AnAnswerThatIsNotAButtonOfTheBoxEndsTheRun) {
  quit_on_failure_ = false;
  // The box has only Yes and No, so "all" matches the question but no button. The loop ends
  // through end_after once the helper has closed the box.
  play(
      "answer \"Really*\" all\n"
      "press 204\n",
      20s, true, true);
  std::vector<std::string> messages = failures();
  ASSERT_EQ(messages.size(), 1u);
  // rfind with position 0 can match only at the very start, which makes this a test of how the
  // message begins.
  EXPECT_EQ(messages[0].rfind("pmsfx-stub: response file steps.txt, line 2 (press 204): the "
                              "answer all for \"Really*\" is not a button of the message box "
                              "\"Really?\"\nOn screen:\n",
                              0),
            0u)
      << messages[0];
  // The No is the helper's, not the script's.
  EXPECT_EQ(results_, std::vector<int>{MBID_NO});
}

TEST_F(ResponsePlayerTest, AQuestionWithoutAnAnswerEndsTheRunNamingTheLine) {
  quit_on_failure_ = false;
  play("answer \"Replace*\" yes\npress 205\n", 20s, true, true);
  std::vector<std::string> messages = failures();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("pmsfx-stub: response file steps.txt, line 2 (press 205): no "
                              "answer for the question \"Unknown question?\"\n",
                              0),
            0u)
      << messages[0];
  // What was on screen: the page and the box.
  EXPECT_NE(messages[0].find("\"Player page\""), std::string::npos);
  EXPECT_NE(messages[0].find("\"Unknown question?\""), std::string::npos);
  EXPECT_EQ(results_, std::vector<int>{MBID_NO});
}

TEST_F(ResponsePlayerTest, AStepWhoseWindowNeverComesEndsTheRun) {
  // With quitting off, the loop survives the first failure, so the second step is tried as well
  // and "close" ends the run.
  quit_on_failure_ = false;
  play(
      "press 999\n"
      "type 101 \"x\"   # a button is no entry field\n"
      "close\n",
      500ms);
  std::vector<std::string> messages = failures();
  ASSERT_EQ(messages.size(), 2u);
  // The 500 ms passed to play() appear in the message as 0.5 s.
  EXPECT_EQ(messages[0].rfind("pmsfx-stub: response file steps.txt, line 1 (press 999): no "
                              "button with id 999 on screen within 0.5 s\nOn screen:\n#1 ",
                              0),
            0u)
      << messages[0];
  EXPECT_NE(messages[0].find("#3 id=101 \"~Next >\""), std::string::npos);
  EXPECT_EQ(messages[1].rfind("pmsfx-stub: response file steps.txt, line 2 (type 101 \"x\"): no "
                              "entry field with id 101 on screen",
                              0),
            0u)
      << messages[1];
}

TEST_F(ResponsePlayerTest, DisabledControlsCannotBeUsed) {
  quit_on_failure_ = false;
  // The control exists and is found, so the failure must name its state and not a missing window.
  WinEnableWindow(check_, FALSE);
  play("check 30\nclose\n");
  std::vector<std::string> messages = failures();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("line 1 (check 30): check box or radio button with id 30 is disabled"),
            std::string::npos)
      << messages[0];
}

// After the last step a headless run still cannot leave a question open; with a person at
// the screen the question is theirs.
TEST_F(ResponsePlayerTest, AfterTheFileQuestionsAreLeftToAPersonOnlyOnADisplay) {
  quit_on_failure_ = false;
  for (bool headless : {true, false}) {
    // Returns with the player finished but its answerers still set, so the box below is raised
    // outside any step.
    play("press 101\n", 20s, headless, true);
    std::thread person;
    // Started before the box opens, since WinMessageBox blocks this thread until somebody answers.
    if (!headless) person = std::thread([] { EXPECT_TRUE(agent::answer_message_box(MBID_YES)); });
    ULONG answer = WinMessageBox(HWND_DESKTOP, frame_, "Go on?", "Question", 0, MB_YESNO);
    if (person.joinable()) person.join();
    // The No comes from the helper after the reported failure, the Yes from the thread standing in
    // for a person.
    EXPECT_EQ(answer, headless ? ULONG{MBID_NO} : ULONG{MBID_YES});
  }
  std::vector<std::string> messages = failures();
  // Two rounds but one failure: the round with a display must not report anything.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("pmsfx-stub: response file steps.txt, after the last step: no "
                              "answer for the question \"Go on?\"\n",
                              0),
            0u)
      << messages[0];
}

}  // namespace
}  // namespace pmsfx::response
