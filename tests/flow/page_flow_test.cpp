// The page flow in this process: a built installer opened as the payload, its pages run on
// this thread inside the message loop, and a user thread pressing buttons through the agent.
#include "startup/page_flow.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "flow_support.h"
#include "install/run_state.h"
#include "platform/cp/cp.h"
#include "platform/pm/agent/agent.h"
#include "script/page_buttons.h"
#include "script/script_args.h"
#include "startup/startup.h"
#include "support/fresh_installation.h"

namespace pmsfx::flow {
namespace {

// What the pages reported through flow_record, in order; each call gives one line of its
// arguments joined by "|". Pages run on the main thread, the user thread reads.
std::mutex records_mutex;
std::vector<std::string> records;
fs::path temp_folder;  // host folder of C:\TEMP

APIRET APIENTRY flow_record(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  std::string line;
  for (ULONG i = 0; i < argc; ++i) line += (i ? "|" : "") + script_text(argv[i]);
  std::lock_guard lock(records_mutex);
  records.push_back(line);
  set_result_empty(result);
  return 0;
}

std::vector<std::string> recorded() {
  std::lock_guard lock(records_mutex);
  return records;
}

class PageFlowTest : public ::testing::Test, protected pmsfx::test::FreshInstallation {
 protected:
  static void SetUpTestSuite() {
    hab_ = WinInitialize(0);
    WinCreateMsgQueue(hab_, 0);
    RexxRegisterFunctionExe("flow_record", &flow_record);
  }

  void SetUp() override {
    setenv("TMP", "C:\\TEMP", 1);
    temp_folder = make_boot_drive(dir_.path()) / "TEMP";
    std::lock_guard lock(records_mutex);
    records.clear();
  }

  // Each test starts on an empty screen.
  void TearDown() override {
    for (HWND window : agent::top_level_windows()) WinDestroyWindow(window);
    clear_page_buttons();
  }

  // Opens the installer built from product as this process's payload.
  void install(const Product& product) {
    fs::path installer;
    // Any bytes with the stub signature and without the markers do as the program image.
    test::write_fake_stub(dir_ / "stub");
    ASSERT_TRUE(build(dir_.path(), product, installer, dir_ / "stub"));
    cp_reset();
    std::string error;
    ASSERT_TRUE(cp_configure(("C=" + (dir_ / "c").string()).c_str(), "C", error)) << error;
    start_up(installer.c_str());
  }

  // Runs the page flow here while user acts from a thread of its own; user ends the loop by
  // closing a window.
  template <class User>
  void run(User user) {
    std::thread person(user);
    EXPECT_EQ(run_page_flow(hab_), 0);
    person.join();
  }

  static HWND wait_frame(const std::string& title) {
    HWND frame = agent::wait_for_window([&](const agent::WindowInfo& info) {
      return info.class_name == WC_FRAME && info.text == title && info.visible;
    });
    EXPECT_NE(frame, 0u) << "no window " << title;
    EXPECT_TRUE(agent::wait_all_idle());
    return frame;
  }

  static void press(HWND frame, USHORT id) {
    HWND button = agent::find_window(frame, WC_BUTTON, id);
    ASSERT_NE(button, 0u) << "no button " << id;
    EXPECT_TRUE(agent::press(button));
    EXPECT_TRUE(agent::wait_all_idle());
  }

  static void close(HWND frame) { EXPECT_TRUE(agent::close_window(frame)); }

  TempDir dir_;
  static inline HAB hab_ = NULLHANDLE;
};

TEST_F(PageFlowTest, AButtonLeadsToTheNextPageWhoseFileIsGoneAfterwards) {
  Product product;
  product.pages["page1.cmd"] = page("Page one", {{101, "Next"}},
                                    "call inst_setbutton 101, 'page2.cmd'\r\n"
                                    "call inst_setwindow frame\r\n"
                                    "call flow_record 'page1', previous\r\n");
  product.pages["page2.cmd"] =
      page("Page two", {{201, "Done"}}, "call flow_record 'page2', previous\r\n");
  install(product);
  // An older copy in the temporary directory goes with the page change.
  write_file(temp_folder / "page2.cmd", "stale copy\r\n");
  std::string page_one;
  run([&] {
    HWND one = wait_frame("Page one");
    page_one = std::to_string(one);
    EXPECT_EQ(recorded(), std::vector<std::string>{"page1|0"});
    press(one, 101);
    HWND two = wait_frame("Page two");
    EXPECT_EQ(recorded(), (std::vector<std::string>{"page1|0", "page2|" + page_one}));
    EXPECT_FALSE(fs::exists(temp_folder / "page2.cmd"));
    EXPECT_EQ(agent::find_frame("Page one"), one);  // pages leave earlier windows alone
    close(two);
  });
  EXPECT_EQ(std::to_string(current_installation().install_window.load()), page_one);
  EXPECT_FALSE(fs::exists(temp_folder / "page1.cmd"));
}

TEST_F(PageFlowTest, OfTwoEntriesWithTheSameIdTheFirstWins) {
  Product product;
  product.pages["page1.cmd"] = page("Page one", {{101, "Next"}},
                                    "call inst_setbutton 101, 'a.cmd'\r\n"
                                    "call inst_setbutton 101, 'b.cmd'\r\n");
  product.pages["a.cmd"] = page("Page A", {}, "call flow_record 'a'\r\n");
  product.pages["b.cmd"] = page("Page B", {}, "call flow_record 'b'\r\n");
  install(product);
  run([&] {
    press(wait_frame("Page one"), 101);
    close(wait_frame("Page A"));
  });
  EXPECT_EQ(recorded(), std::vector<std::string>{"a"});
}

// The hook compares the low 16 bits of the command with the whole id: 65637 looks like 101
// there but never matches, and id 0 marks a free entry.
TEST_F(PageFlowTest, IdsAbove65535AndIdZeroNeverMatch) {
  Product product;
  product.pages["page1.cmd"] = page("Page one", {{101, "Next"}, {0, "Zero"}},
                                    "call inst_setbutton 65637, 'a.cmd'\r\n"
                                    "call inst_setbutton 0, 'a.cmd'\r\n");
  product.pages["a.cmd"] = page("Page A", {}, "call flow_record 'a'\r\n");
  install(product);
  run([&] {
    HWND one = wait_frame("Page one");
    press(one, 101);
    press(one, 0);
    close(one);
  });
  EXPECT_TRUE(recorded().empty());
  EXPECT_EQ(page_buttons[0].id, 65637);  // no page ran, so the table is as the page left it
  EXPECT_FALSE(change_page(101));
  EXPECT_FALSE(change_page(0));
}

TEST_F(PageFlowTest, AMissingPageRunsThePreludeAloneAndLeavesNoButtons) {
  Product product;
  product.pages["page1.cmd"] = page("Page one", {{101, "Next"}, {102, "Other"}},
                                    "call inst_setbutton 101, 'missing.cmd'\r\n"
                                    "call inst_setbutton 102, 'a.cmd'\r\n");
  product.pages["a.cmd"] = page("Page A", {}, "call flow_record 'a'\r\n");
  install(product);
  run([&] {
    HWND one = wait_frame("Page one");
    press(one, 101);
    press(one, 102);  // forgotten when the missing page started
    EXPECT_EQ(agent::top_level_windows().size(), 1u);
    close(one);
  });
  EXPECT_TRUE(recorded().empty());
  for (const PageButton& button : page_buttons) EXPECT_EQ(button.id, 0);
  EXPECT_FALSE(fs::exists(temp_folder / "missing.cmd"));
}

TEST_F(PageFlowTest, AScriptErrorLeavesTheWindowsAndButtonsMadeBeforeIt) {
  Product product;
  product.pages["page1.cmd"] =
      page("Before the error", {{101, "Next"}},
           "call inst_setbutton 101, 'a.cmd'\r\n"
           "box = bk_box_new(1)\r\n"  // one argument short: error 40
           "call bk_window_show bk_window_new(HWND_DESKTOP, 'After', 3)\r\n"
           "call inst_setbutton 102, 'b.cmd'\r\n");
  product.pages["a.cmd"] = page("Page A", {}, "call flow_record 'a'\r\n");
  install(product);
  run([&] {
    HWND before = wait_frame("Before the error");
    EXPECT_EQ(agent::find_frame("After"), 0u);
    press(before, 101);
    close(wait_frame("Page A"));
  });
  EXPECT_EQ(recorded(), std::vector<std::string>{"a"});
}

// The header's texts are put into the prelude with their quotes doubled: they arrive whole
// and cannot end the string early to run code of their own.
TEST_F(PageFlowTest, HeaderFieldsWithQuotesArriveWhole) {
  Product product;
  product.title = "The \"Best\" Installer";
  product.name = "x\"; call flow_record \"injected\"; y=\"";
  product.version = "\"\"";
  product.pages["page1.cmd"] =
      page("Page one", {},
           "call flow_record INSTALLER_TITLE, INSTALLER_APPLICATION, INSTALLER_VERSION, "
           "INSTALLER_PATH\r\n"
           "call inst_setwindow frame\r\n");
  install(product);
  run([&] { close(wait_frame("Page one")); });
  EXPECT_EQ(recorded(), std::vector<std::string>{"The \"Best\" Installer|" + product.name +
                                                 "|\"\"|C:\\APPS\\FLOW"});
}

}  // namespace
}  // namespace pmsfx::flow
