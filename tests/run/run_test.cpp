// The installation run on its own thread against installers' payloads: log head, directory
// chain, status line, progress slider, end messages and the end-of-run questions, with the
// test thread as the main thread and its install window handling the notifications.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "install/engine_guard.h"
#include "run_test_support.h"
#include "script/run_hook.h"
#include "script/script_host.h"

namespace pmsfx::test {
namespace {

constexpr USHORT kExitButtonId = 258;
// Posted by the test to make the main thread take a file out of package 0, as a page script
// calling inst_grabfile would.
constexpr ULONG kGrabMessage = WM_USER + 50;
std::atomic<bool> grab_started{false};
std::atomic<bool> grab_done{false};

// What the install window saw.
struct Seen {
  std::vector<std::string> status_texts;
  std::vector<ULONG> drives_at_status;  // the current drive when each status text came
  std::vector<LONG> arm_positions;
  int length_queries = 0;
  std::atomic<bool> ended{false};
};
Seen* seen = nullptr;
PFNWP slider_proc = nullptr;

MRESULT EXPENTRY status_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_SETWINDOWPARAMS && seen) {
    auto* params = static_cast<PWNDPARAMS>(mp1);
    if (params && (params->fsStatus & WPM_TEXT)) {
      seen->status_texts.emplace_back(params->pszText, params->cchText);
      ULONG drive = 0, map = 0;
      DosQueryCurrentDisk(&drive, &map);
      seen->drives_at_status.push_back(drive);
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY recording_slider_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (seen && msg == SLM_SETSLIDERINFO)
    seen->arm_positions.push_back(static_cast<std::int32_t>(LONGFROMMP(mp2)));
  if (seen && msg == SLM_QUERYSLIDERINFO) ++seen->length_queries;
  return slider_proc(hwnd, msg, mp1, mp2);
}

// The page's window as installer_hook treats it: notifications go to the run's handlers, a
// command from the exit button is a page button leading to "exit".
MRESULT EXPENTRY install_window_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == kExitButtonId && page_change_allowed("exit")) {
        // No run in progress: the exit page would end the program here.
      }
      return nullptr;
    case kProgressMessage:
    case WM_CONTROL:
      installer_notification(hwnd, msg, mp1, mp2);
      return nullptr;
    case kGrabMessage:
      grab_started = true;
      guarded_extract_to_temp("next.cmd");
      grab_done = true;
      return nullptr;
    case kRunEndMessage:
      installer_notification(hwnd, msg, mp1, mp2);
      if (seen) seen->ended = true;
      WinPostMsg(hwnd, WM_NULL, nullptr, nullptr);  // wakes the test's loop to look again
      return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class Run : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    register_script_functions();
    seen = &seen_;
    WinRegisterClass(anchor_, "RunTestWindow", install_window_proc, 0, 0);
    WinRegisterClass(anchor_, "RunTestStatus", status_proc, 0, 0);
    window_ = WinCreateWindow(HWND_DESKTOP, "RunTestWindow", "Installing", WS_VISIBLE, 50, 50, 500,
                              300, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    WinCreateWindow(window_, "RunTestStatus", "", WS_VISIBLE, 10, 250, 480, 20, window_, HWND_TOP,
                    kStatusLineId, nullptr, nullptr);
    exit_button_ =
        WinCreateWindow(window_, WC_BUTTON, "Exit Installation", WS_VISIBLE | BS_PUSHBUTTON, 10, 10,
                        150, 30, window_, HWND_TOP, kExitButtonId, nullptr, nullptr);
    HWND slider = WinCreateWindow(window_, WC_SLIDER, "", WS_VISIBLE | SLS_HORIZONTAL, 10, 100, 300,
                                  30, window_, HWND_TOP, 400, nullptr, nullptr);
    slider_proc = WinSubclassWindow(slider, recording_slider_proc);
    current_installation().install_window = window_;
    current_installation().progress_slider = slider;
  }
  void TearDown() override {
    InstallerTest::TearDown();
    deregister_script_functions();
    seen = nullptr;
  }

  // The product: packages Alpha, Beta, Gamma with two files each; package 0 has a next page
  // that leaves a mark.
  void write_product() {
    header_.package_names = {"Support", "Alpha", "Beta", "Gamma"};
    write_payload({{{"next.cmd", "call inst_savevar 'reached', 'next'\r\n"}},
                   {{"A1.TXT", "alpha one"}, {"SUB\\A2.TXT", "alpha two"}},
                   {{"B1.TXT", "beta one"}, {"B2.TXT", "beta two"}},
                   {{"G1.TXT", "gamma one"}, {"G2.TXT", "gamma two"}}});
  }

  // Starts the run and serves the install window until the run's end was handled.
  void run() {
    ASSERT_TRUE(start_installation(installation(), "next.cmd"));
    pump_until([&] { return seen_.ended.load(); });
    join_run_thread();
  }

  bool next_page_ran() const {
    const VariableEntry* mark = var_find("reached");
    return mark && mark->value == "next";
  }
  fs::path installed(const std::string& name) const { return drive_c() / "APPS" / "SAMPLE" / name; }

  // Runs to the program's end (exit code 1 after a failure); the exit code turns into 3 when
  // the last box was not last_box or the removal question was not the one question asked.
  void run_checking_at_exit(const char* last_box) {
    check_at_exit(last_box);
    run();
  }
  void check_at_exit(const char* last_box) {
    static RecordingSink* boxes = nullptr;
    static QuestionAnswers* answers = nullptr;
    static std::string expected;
    boxes = new RecordingSink;
    answers = new QuestionAnswers;
    expected = last_box;
    set_fatal_exit_check([](int) {
      const auto texts = boxes->texts();
      const auto asked = answers->asked();
      if (texts.empty() || texts.back() != expected ||
          asked !=
              std::vector<std::string>{"Do you wish to delete the files that were already copied?"})
        std::_Exit(3);
    });
  }

  Seen seen_;
  HWND window_ = 0;
  HWND exit_button_ = 0;
};

TEST_F(Run, NoPackageSelectedStillCompletesWithQuestionsAndNextPage) {
  header_.folder_list = "1,Sample,,<WP_DESKTOP>,<SAMPLE_FOLDER>,";
  write_product();
  RecordingSink boxes;
  QuestionAnswers answers;
  run();
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"No packages selected for installation!"});
  EXPECT_EQ(answers.asked(),
            std::vector<std::string>{"Do you wish to make WPS items on your desktop?"});
  EXPECT_EQ(current_installation().state, 3);
  EXPECT_TRUE(next_page_ran());
  EXPECT_EQ(log_bytes(),
            "[Sample]\r\n<Version>,1.0\r\n<Start>\r\n<InstallPath>,C:\\APPS\\SAMPLE\r\n<NewDir>,C:"
            "\\APPS\r\n"
            "<NewDir>,C:\\APPS\\SAMPLE\r\n<Completed>\r\n");
  EXPECT_TRUE(seen_.status_texts.empty());
}

TEST_F(Run, SelectedPackagesAreNumberedAmongTheSelectedOnes) {
  write_product();
  current_installation().package_selected[1] = current_installation().package_selected[3] = 1;
  RecordingSink boxes;
  QuestionAnswers answers;
  run();
  EXPECT_EQ(seen_.status_texts,
            (std::vector<std::string>{
                "Copying Files for Alpha 1/2, Press \"Exit Installation\" to Abort.",
                "Copying Files for Gamma 2/2, Press \"Exit Installation\" to Abort."}));
  EXPECT_EQ(read_file(installed("A1.TXT")), "alpha one");
  EXPECT_EQ(read_file(installed("SUB/A2.TXT")), "alpha two");
  EXPECT_EQ(read_file(installed("G2.TXT")), "gamma two");
  EXPECT_FALSE(fs::exists(installed("B1.TXT")));
  EXPECT_TRUE(boxes.texts().empty());
  EXPECT_TRUE(answers.asked().empty());  // no header lists: nothing to ask
  EXPECT_TRUE(next_page_ran());
  // The slider's length is asked once; each package starts again from the home end.
  EXPECT_EQ(seen_.length_queries, 1);
  ASSERT_EQ(seen_.arm_positions.size(), 4u);
  EXPECT_EQ(seen_.arm_positions[0], seen_.arm_positions[2]);
  EXPECT_LT(seen_.arm_positions[0], seen_.arm_positions[1]);
}

TEST_F(Run, DirectoryChainLogsOnlyNewDirectoriesOutermostFirst) {
  struct Case {
    std::vector<std::string> existing;
    std::string log_tail;
  };
  const std::vector<Case> cases = {
      {{}, "<NewDir>,d:\\apps\r\n<NewDir>,d:\\apps\\sample\r\n"},
      {{"apps"}, "<NewDir>,d:\\apps\\sample\r\n"},
      {{"apps", "apps/sample"}, ""},
  };
  write_product();
  current_installation().package_selected[2] = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log_tail);
    fs::remove_all(drive_d());
    fs::create_directories(drive_d());
    for (const std::string& dir : c.existing) fs::create_directories(drive_d() / dir);
    fs::remove(drive_c() / "OS2" / "INSTALL" / "DODODI.LOG");
    install_log_close();
    seen_.ended = false;
    set_path(current_installation().install_path, "d:\\apps\\sample");
    RecordingSink boxes;
    QuestionAnswers answers;
    run();
    EXPECT_STREQ(current_installation().install_path, "D:\\apps\\sample");
    EXPECT_EQ(seen_.drives_at_status, std::vector<ULONG>{4});
    seen_.drives_at_status.clear();
    seen_.status_texts.clear();
    const std::string log = log_bytes();
    // The destination as the page gave it, before the run took the drive's spelling.
    const std::string head =
        "[Sample]\r\n<Version>,1.0\r\n<Start>\r\n<InstallPath>,d:\\apps\\sample\r\n";
    ASSERT_EQ(log.substr(0, head.size()), head);
    EXPECT_EQ(log.substr(head.size(), c.log_tail.size()), c.log_tail);
    EXPECT_EQ(log.find("<NewDir>", head.size() + c.log_tail.size()), std::string::npos);
    EXPECT_EQ(read_file(drive_d() / "apps" / "sample" / "B2.TXT"), "beta two");
  }
}

TEST_F(Run, EndOfRunQuestionsFollowTheHeaderSwitches) {
  struct Case {
    const char* name;
    std::string ask_desktop, ask_config;
    bool programs, objects_only, config;
    ULONG answer;
    std::vector<std::string> asked;
    bool desktop_done, config_done;
  };
  const std::string desktop_q = "Do you wish to make WPS items on your desktop?";
  const std::string config_q = "Do you wish to add the required entries to your CONFIG.SYS?";
  const std::vector<Case> cases = {
      {"NO creates without asking", "NO", "(null)", true, false, false, MBID_YES, {}, true, false},
      {"(null) asks, Yes",
       "(null)",
       "(null)",
       true,
       false,
       false,
       MBID_YES,
       {desktop_q},
       true,
       false},
      {"(null) asks, No",
       "(null)",
       "(null)",
       true,
       false,
       false,
       MBID_NO,
       {desktop_q},
       false,
       false},
      {"object list alone asks nothing",
       "(null)",
       "(null)",
       false,
       true,
       false,
       MBID_YES,
       {},
       false,
       false},
      {"both asked in order",
       "yes",
       "(null)",
       true,
       false,
       true,
       MBID_YES,
       {desktop_q, config_q},
       true,
       true},
      {"config no", "(null)", "No", false, false, true, MBID_YES, {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    header_.ask_desktop = c.ask_desktop;
    header_.ask_config = c.ask_config;
    header_.ask_overwrite = "no";  // each case installs over the last one
    header_.program_list =
        c.programs ? "1,Sample,%INSTALLPATH%\\A1.TXT,,<WP_DESKTOP>,<SAMPLE_PROGRAM>,," : "";
    header_.object_list = c.objects_only ? "1,Sample,WPFolder,<WP_DESKTOP>,<SAMPLE_OBJECT>," : "";
    header_.config_line_list = c.config ? "1,SET SAMPLE=1" : "";
    write_product();
    for (int& s : current_installation().package_selected) s = 0;
    current_installation().package_selected[1] = 1;
    fs::remove(drive_c() / "OS2" / "INSTALL" / "DODODI.LOG");
    install_log_close();
    seen_.ended = false;
    RecordingSink boxes;
    QuestionAnswers answers({{desktop_q, c.answer}, {config_q, c.answer}});
    run();
    EXPECT_EQ(answers.asked(), c.asked);
    const std::string log = log_bytes();
    EXPECT_EQ(log.find("<WPSProgramAdd>") != std::string::npos, c.desktop_done) << log;
    EXPECT_EQ(log.find("<WPSObjectAdd>"), std::string::npos);
    EXPECT_EQ(log.find("<CFAddLine>") != std::string::npos, c.config_done) << log;
    EXPECT_TRUE(next_page_ran());
    close_payload_file();
  }
}

TEST_F(Run, ZeroFileCountPutsTheArmAtMinusOne) {
  header_.package_names = {"Support", "Alpha"};
  write_payload({{}, {{"A1.TXT", "one"}, {"A2.TXT", "two"}, {"A3.TXT", "three"}}}, {{1, 0}});
  current_installation().package_selected[1] = 1;
  RecordingSink boxes;
  QuestionAnswers answers;
  run();
  EXPECT_EQ(seen_.arm_positions, (std::vector<LONG>{-1, -1, -1}));
  EXPECT_EQ(read_file(installed("A3.TXT")), "three");
}

// A run whose second package is damaged, so its first file fails its CRC.
class FailedRun : public Run {
 protected:
  void run_answering(ULONG removal) {
    RecordingSink boxes;
    QuestionAnswers answers(
        {{"Do you wish to delete the files that were already copied?", removal}});
    run();
  }
  void write_damaged_product() {
    header_.package_names = {"Support", "Alpha", "Beta"};
    std::string beta = encode_archive({{"B1.TXT", std::string(5000, 'b')}});
    beta[beta.size() - 100] ^= 0x55;
    write_payload({{}, {{"A1.TXT", "alpha one"}, {"A2.TXT", "alpha two"}}, {}}, {{2, 1}},
                  {{2, beta}});
    current_installation().package_selected[1] = current_installation().package_selected[2] = 1;
  }
};

TEST_F(FailedRun, AnsweredNoKeepsTheFilesAndEndsWithOne) {
  write_damaged_product();
  share_root();
  EXPECT_EXIT(run_answering(MBID_NO), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(read_file(installed("A1.TXT")), "alpha one");
  const std::string log = log_bytes();
  EXPECT_NE(log.find("<FileInst>"), std::string::npos) << log;
  EXPECT_EQ(log.find("<Removed>"), std::string::npos) << log;
}

TEST_F(FailedRun, AnsweredYesRemovesTheFilesAndEndsWithOne) {
  write_damaged_product();
  share_root();
  EXPECT_EXIT(run_answering(MBID_YES), ::testing::ExitedWithCode(1), "");
  EXPECT_FALSE(fs::exists(installed("A1.TXT")));
  EXPECT_FALSE(fs::exists(installed("A2.TXT")));
  const std::string log = log_bytes();
  EXPECT_NE(log.find("<Removed>\r\n<End>\r\n"), std::string::npos) << log;
}

TEST_F(FailedRun, ShowsTheErrorEndMessageAndAsksAboutRemoval) {
  write_damaged_product();
  share_root();
  // The child tells what it saw through its exit status: 1 only when the boxes were right.
  EXPECT_EXIT(run_checking_at_exit("Error unpacking files, Installer may be corrupt!"),
              ::testing::ExitedWithCode(1), "");
}

TEST_F(Run, ExitButtonDuringTheRunCancelsItWithoutAPartialFile) {
  header_.package_names = {"Support", "Alpha"};
  write_payload(
      {{}, {{"A1.TXT", "alpha one"}, {"BIG.DAT", std::string(300000, 'x')}, {"Z.TXT", "last"}}});
  current_installation().package_selected[1] = 1;
  share_root();
  // The user presses "Exit Installation" while BIG.DAT is being written.
  const HWND button = exit_button_;
  auto pressed = std::make_shared<std::atomic<bool>>(false);
  cp_set_fault_hook([button, pressed](HostOp op, const std::string& path) {
    if (op == HostOp::write && path.find("BIG.DAT") != std::string::npos &&
        !pressed->exchange(true)) {
      agent::press(button);
      // The button posts its command; hold this write until the main thread has taken it,
      // so the cancel lands while BIG.DAT is still being written.
      for (int i = 0; i < 1000 && current_installation().state != 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  });
  EXPECT_EXIT(run_checking_at_exit("User aborted installation!"), ::testing::ExitedWithCode(1), "");
  cp_set_fault_hook(nullptr);
  EXPECT_EQ(read_file(installed("A1.TXT")), "alpha one");
  EXPECT_FALSE(fs::exists(installed("BIG.DAT")));
  EXPECT_FALSE(fs::exists(installed("Z.TXT")));
}

TEST_F(Run, AnExtractionOnTheMainThreadWaitsForTheRunAndKeepsServingIt) {
  header_.package_names = {"Support", "Alpha"};
  std::vector<Entry> files;
  for (int i = 0; i < 20; ++i)
    files.push_back({"F" + std::to_string(i) + ".TXT", std::string(3000, 'f')});
  write_payload({{{"next.cmd", "call inst_savevar 'reached', 'next'\r\n"}}, files});
  current_installation().package_selected[1] = 1;
  grab_started = grab_done = false;
  // At its first file the run has the main thread start an extraction of its own, and goes on
  // only once that has begun: the main thread then waits for the engine while the run's
  // progress notifications keep coming to it.
  const HWND window = window_;
  cp_set_fault_hook([window](HostOp op, const std::string& path) {
    static std::atomic<bool> once{false};
    if (op == HostOp::write && path.find("F0.TXT") != std::string::npos && !once.exchange(true)) {
      WinPostMsg(window, kGrabMessage, nullptr, nullptr);
      while (!grab_started) std::this_thread::yield();
    }
    return 0;
  });
  RecordingSink boxes;
  QuestionAnswers answers;
  run();
  cp_set_fault_hook(nullptr);
  EXPECT_TRUE(grab_done);
  EXPECT_EQ(seen_.arm_positions.size(), 20u);
  EXPECT_EQ(read_file(installed("F19.TXT")), std::string(3000, 'f'));
  EXPECT_EQ(current_installation().state, 3);
  EXPECT_TRUE(next_page_ran());
}

TEST_F(Run, LoopEndedDuringTheRunCancelsItWithoutAPartialFile) {
  header_.package_names = {"Support", "Alpha"};
  write_payload(
      {{}, {{"A1.TXT", "alpha one"}, {"BIG.DAT", std::string(300000, 'x')}, {"Z.TXT", "last"}}});
  current_installation().package_selected[1] = 1;
  share_root();
  // The user closes the page while BIG.DAT is being written: the write waits until the
  // main thread, out of its message loop, has cancelled the run.
  auto writing = std::make_shared<std::atomic<bool>>(false);
  cp_set_fault_hook([writing](HostOp op, const std::string& path) {
    if (op == HostOp::write && path.find("BIG.DAT") != std::string::npos &&
        !writing->exchange(true)) {
      WinPostMsg(current_installation().install_window, WM_NULL, nullptr,
                 nullptr);  // wakes the loop to look
      for (int i = 0; i < 1000 && current_installation().state != 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  });
  EXPECT_EXIT(
      {
        check_at_exit("User aborted installation!");
        ASSERT_TRUE(start_installation(installation(), "next.cmd"));
        // The loop serves the run (its status line) until BIG.DAT is being written, then
        // ends as a closed window ends it.
        pump_until([&] { return writing->load(); });
        settle_run_after_loop(anchor_);
      },
      ::testing::ExitedWithCode(1), "");
  cp_set_fault_hook(nullptr);
  EXPECT_EQ(read_file(installed("A1.TXT")), "alpha one");
  EXPECT_FALSE(fs::exists(installed("BIG.DAT")));
  EXPECT_FALSE(fs::exists(installed("Z.TXT")));
}

TEST_F(Run, PageButtonsDoNotChangePagesDuringARun) {
  write_product();
  current_installation().package_selected[1] = 1;
  RecordingSink boxes;
  QuestionAnswers answers;
  {
    // Holding the engine keeps the run at its start, in progress.
    EngineHold hold;
    ASSERT_TRUE(start_installation(installation(), "next.cmd"));
    EXPECT_TRUE(run_in_progress());
    EXPECT_FALSE(page_change_allowed("page3.cmd"));
    EXPECT_FALSE(start_installation(installation(), "other.cmd"));
  }
  pump_until([&] { return seen_.ended.load(); });
  join_run_thread();
  EXPECT_FALSE(run_in_progress());
  EXPECT_TRUE(page_change_allowed("page3.cmd"));
  EXPECT_EQ(current_installation().state, 3);
  EXPECT_STREQ(current_installation().next_page, "next.cmd");
}

}  // namespace
}  // namespace pmsfx::test
