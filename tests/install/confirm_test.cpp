// The overwrite question (dialog 269) answered through the automation agent, on a thread
// of its own as the installation run asks it.
#include <future>
#include <thread>

#include "common/install_state.h"
#include "install/destination.h"
#include "install/installer_engine.h"
#include "install/run_state.h"
#include "install_test_support.h"
#include "platform/pm/agent/agent.h"
#include "platform/pm/dialogs/resources.h"
#include "platform/pm/pm.h"
#include "support/recording_sink.h"

namespace pmsfx::test {
namespace {

// The page's window the question is placed over, with its button 258.
struct InstallWindow {
  // Created on the run thread and handed to the test thread through the promise. The test only
  // describes it through the agent.
  HWND frame = 0;
  // The child that ask_confirm disables while the question is open.
  HWND guarded = 0;
};

// Plays both sides of the question: on_run_thread starts the code that asks, and the test thread
// finds the dialog and answers it. The two must be separate threads, because ask_confirm does not
// return before an answer is given.
class Confirm : public InstallSandbox {
 protected:
  void SetUp() override {
    InstallSandbox::SetUp();
    start_copying();
    // With this value the question is asked for files that exist, as ExistingFilesAcrossPackages
    // needs.
    payload_header.ask_overwrite = "(null)";
    std::filesystem::create_directories(drive_c() / "APP");
    // Entry names without a drive are resolved against this directory, so A.TXT becomes
    // C:\APP\A.TXT in the question.
    ASSERT_EQ(DosSetCurrentDir("C:\\APP"), NO_ERROR);
  }
  // Cancelling changes the state and the abort reason, which live in the current installation and
  // not in this fixture. They are reset before the sandbox is taken down.
  void TearDown() override {
    current_installation().state = 0;
    current_installation().abort_reason = 0;
    current_installation().install_window = 0;
    InstallSandbox::TearDown();
  }

  // Runs body on a run thread with its anchor block, queue and install window, while the
  // test thread plays the user through the agent.
  template <class Body>
  auto on_run_thread(Body body) {
    using Result = decltype(body());
    // Shared between both threads, because this function can return as soon as the value is set,
    // while the run thread is still inside set_value.
    auto ready = std::make_shared<std::promise<InstallWindow>>();
    std::future<InstallWindow> window = ready->get_future();
    std::future<Result> result = std::async(std::launch::async, [ready, body]() {
      // Presentation Manager ties a message queue to the thread that creates it, so the windows
      // and the dialog need a queue made on this thread.
      HAB hab = WinInitialize(0);
      HMQ hmq = WinCreateMsgQueue(hab, 0);
      InstallWindow w;
      w.frame = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "Installing", WS_VISIBLE | SS_TEXT, 100,
                                80, 400, 300, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
      w.guarded =
          WinCreateWindow(w.frame, WC_BUTTON, "Exit Installation", WS_VISIBLE, 10, 10, 120, 30,
                          w.frame, HWND_TOP, kInstallWindowGuardedChild, nullptr, nullptr);
      // Set before body runs and before the test thread is let go, since ask_confirm looks up its
      // owner window here.
      current_installation().install_window = w.frame;
      ready->set_value(w);
      Result r = body();
      // Cleared before the window is destroyed, so the installation does not keep a dead handle.
      current_installation().install_window = 0;
      WinDestroyWindow(w.frame);
      WinDestroyMsgQueue(hmq);
      WinTerminate(hab);
      return r;
    });
    // Waits for the window but not for body, which is about to block on the question. A future
    // from std::async waits for its thread when it is destroyed, so a test has to answer each
    // question before it ends.
    return std::make_pair(window.get(), std::move(result));
  }

  // The open question dialog, once its thread waits for an answer.
  HWND wait_for_question() {
    // The install window cannot match: it is a static control titled "Installing", while the
    // question is a frame with the product's title.
    HWND dialog = agent::wait_for_window([](const agent::WindowInfo& info) {
      return info.class_name == WC_FRAME && info.text == "Sample Installer" && info.visible;
    });
    if (dialog) {
      // Lets the dialog finish its own start before a test reads or answers it.
      EXPECT_TRUE(agent::wait_idle(dialog));
    }
    return dialog;
  }

  // Waits until the answered dialog has been destroyed, so the next wait finds the next one.
  static void wait_gone(HWND dialog) {
    while (WinIsWindow(0, dialog)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  std::string question_text(HWND dialog) {
    return agent::describe(WinWindowFromID(dialog, kConfirmTextId), false).text;
  }

  // Records the messages that the installation puts out. The last test expects none.
  RecordingSink messages_;
};

TEST_F(Confirm, AnswersAndTheirResults) {
  struct Case {
    USHORT button;
    int result;
  };
  for (Case c : {Case{kConfirmYesId, kConfirmYes}, Case{kConfirmAllId, kConfirmAll},
                 Case{kConfirmNoId, kConfirmNo}, Case{kConfirmCancelId, kConfirmCancel}}) {
    SCOPED_TRACE(c.button);
    // Each answer starts from state 1 and reason 0, so the values checked below are the result of
    // this answer alone.
    current_installation().state = 1;
    current_installation().abort_reason = 0;
    auto [window, answer] =
        on_run_thread([] { return ask_confirm("Overwrite file \"%s\\%s\"?", "C:\\APP", "X.TXT"); });
    HWND dialog = wait_for_question();
    ASSERT_NE(dialog, NULLHANDLE);
    EXPECT_EQ(question_text(dialog), "Overwrite file \"C:\\APP\\X.TXT\"?");
    EXPECT_TRUE(agent::answer_dialog(dialog, c.button));
    // get waits until the run thread is done, so the state and the reason can be read afterwards
    // without a race. Only Cancel changes them, both to 2.
    EXPECT_EQ(answer.get(), c.result);
    EXPECT_EQ(current_installation().state, c.result == kConfirmCancel ? 2 : 1);
    EXPECT_EQ(current_installation().abort_reason, c.result == kConfirmCancel ? 2 : 0);
  }
}

// The position is checked against the install window as it is shown, not against fixed
// coordinates.
TEST_F(Confirm, DialogLayoutAndPlacement) {
  auto [window, answer] = on_run_thread([] { return ask_confirm("Question?"); });
  HWND dialog = wait_for_question();
  ASSERT_NE(dialog, NULLHANDLE);
  agent::WindowInfo info = agent::describe(dialog);
  agent::WindowInfo install = agent::describe(window.frame, false);
  // The dialog's lower left corner lies 30 pixels right of and 30 above that of the install
  // window. For a window at 100, 80 that is 130, 110.
  EXPECT_EQ(info.rect.xLeft, install.rect.xLeft + 30);
  EXPECT_EQ(info.rect.yBottom, install.rect.yBottom + 30);
  EXPECT_EQ(info.rect.xRight - info.rect.xLeft, pm_dialog_units_to_pixels_x(178));
  EXPECT_EQ(agent::top_level_windows().front(), dialog);
  struct Button {
    USHORT id;
    const char* text;
  };
  // Below any position in the dialog, so the first button passes even at 0.
  LONG previous_x = -1;
  // Listed in the order on the screen, which is not the order of the ids: All is 268 and stands
  // before Cancel, 267.
  for (Button b :
       {Button{265, "Yes"}, Button{266, "No"}, Button{268, "All"}, Button{267, "Cancel"}}) {
    agent::WindowInfo button = agent::describe(WinWindowFromID(dialog, b.id), false);
    EXPECT_EQ(button.text, b.text);
    EXPECT_GT(button.rect.xLeft, previous_x) << b.text;  // left to right: Yes, No, All, Cancel
    previous_x = button.rect.xLeft;
  }
  // Yes is the default button.
  EXPECT_NE(agent::describe(WinWindowFromID(dialog, 265), false).style & BS_DEFAULT, 0u);
  EXPECT_TRUE(agent::answer_dialog(dialog, kConfirmYesId));
  EXPECT_EQ(answer.get(), kConfirmYes);
}

TEST_F(Confirm, GuardedChildDisabledWhileOpen) {
  // The state after the answer is read on the run thread, between the return of ask_confirm and
  // the end of body. Once body has returned, the window is destroyed.
  auto [window, answer] = on_run_thread([] {
    int result = ask_confirm("Question?");
    bool enabled_after = WinIsWindowEnabled(
        WinWindowFromID(current_installation().install_window, kInstallWindowGuardedChild));
    return std::make_pair(result, enabled_after);
  });
  HWND dialog = wait_for_question();
  ASSERT_NE(dialog, NULLHANDLE);
  EXPECT_FALSE(agent::describe(window.guarded, false).enabled);
  EXPECT_TRUE(agent::answer_dialog(dialog, kConfirmNoId));
  EXPECT_EQ(answer.get(), std::make_pair(kConfirmNo, true));
}

TEST_F(Confirm, EscapeAndCloseDoNotDismiss) {
  auto [window, answer] = on_run_thread([] { return ask_confirm("Question?"); });
  HWND dialog = wait_for_question();
  ASSERT_NE(dialog, NULLHANDLE);
  EXPECT_FALSE(agent::describe(window.guarded, false).enabled);
  agent::press_key(WinWindowFromID(dialog, kConfirmYesId), VK_ESC);
  EXPECT_TRUE(agent::wait_idle(dialog));
  // The key arrived as a command: every command enables button 258 again, and only the
  // four answers dismiss.
  EXPECT_TRUE(agent::describe(window.guarded, false).enabled);
  agent::close_window(dialog);
  EXPECT_TRUE(agent::wait_idle(dialog));
  // The answer is still pending after both attempts, which shows that ask_confirm has not
  // returned.
  EXPECT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  EXPECT_TRUE(agent::describe(dialog, false).visible);
  EXPECT_TRUE(agent::answer_dialog(dialog, kConfirmAllId));
  EXPECT_EQ(answer.get(), kConfirmAll);
}

// open_destination's use of the question for existing files.
TEST_F(Confirm, ExistingFilesAcrossPackages) {
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) write_file(drive_c() / "APP" / name, "old");
  write_file(drive_d() / "HOME" / "X.TXT", "old");
  open_log();
  // Returns whether the entry could be opened. A negative handle means that the file must not be
  // written, as after No or Cancel.
  auto write_entry = [](const char* name) {
    int handle = open_destination(name, 0);
    if (handle >= 0) {
      ULONG written = 0;
      DosWrite(static_cast<HFILE>(handle), "new", 3, &written);
      DosClose(static_cast<HFILE>(handle));
    }
    return handle >= 0;
  };
  auto [window, done] = on_run_thread([&] {
    std::vector<bool> written;
    written.push_back(write_entry("A.TXT"));            // No
    written.push_back(write_entry("B.TXT"));            // All
    written.push_back(write_entry("C.TXT"));            // replaced without a question
    // The answer All holds for one package. The reset forgets it, which is why the file on drive D
    // leads to a new question.
    reset_engine();                                     // the next package
    written.push_back(write_entry("D:\\HOME\\X.TXT"));  // asked again: Cancel
    return written;
  });
  std::vector<std::string> questions;
  // Three answers for four entries. C.TXT comes under All and must not open a dialog, or the third
  // answer would go to the wrong question.
  for (USHORT button : {kConfirmNoId, kConfirmAllId, kConfirmCancelId}) {
    HWND dialog = wait_for_question();
    ASSERT_NE(dialog, NULLHANDLE);
    questions.push_back(question_text(dialog));
    EXPECT_TRUE(agent::answer_dialog(dialog, button));
    wait_gone(dialog);
  }
  EXPECT_EQ(done.get(), (std::vector<bool>{false, true, true, false}));
  install_log_close();
  EXPECT_EQ(questions, (std::vector<std::string>{"Overwrite file \"C:\\APP\\A.TXT\"?",
                                                 "Overwrite file \"C:\\APP\\B.TXT\"?",
                                                 "Overwrite file \"D:\\HOME\\X.TXT\"?"}));
  EXPECT_EQ(read_file(drive_c() / "APP" / "A.TXT"), "old");
  EXPECT_EQ(read_file(drive_c() / "APP" / "B.TXT"), "new");
  EXPECT_EQ(read_file(drive_c() / "APP" / "C.TXT"), "new");
  EXPECT_EQ(read_file(drive_d() / "HOME" / "X.TXT"), "old");
  // Cancel also stops the engine with status 255, next to the state and the reason below.
  EXPECT_EQ(static_cast<int>(installer_engine().control().status()), 255);
  EXPECT_EQ(current_installation().state, 2);
  EXPECT_EQ(current_installation().abort_reason, 2);
  // A file that is replaced gets both lines, <FileKept> first. A.TXT and X.TXT were refused and
  // leave no line.
  EXPECT_EQ(log_bytes(),
            "<FileKept>,C:\\APP\\B.TXT\r\n<FileInst>,C:\\APP\\B.TXT\r\n"
            "<FileKept>,C:\\APP\\C.TXT\r\n<FileInst>,C:\\APP\\C.TXT\r\n");
  EXPECT_TRUE(messages_.texts().empty());
}

}  // namespace
}  // namespace pmsfx::test
