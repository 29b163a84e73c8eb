/*
 * Runs page scripts through run_page and checks what reaches them and what they leave behind. The
 * fixture installs a fake loader that takes page texts from the pages map and registers
 * test_record, which stores its arguments in recorded. A typical test fills pages, calls run_page
 * and then compares recorded, page_buttons or the current installation. All of these are shared by
 * the whole process, so the fixture sets them up before a test and undoes the registrations after
 * it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../payload/payload_test_util.h"
#include "archive/ace_encoder.h"
#include "common/messages.h"
#include "install/run_state.h"
#include "payload/payload_reader.h"
#include "payload/payload_writer.h"
#include "platform/cp/cp.h"
#include "script/page_buttons.h"
#include "script/page_diagnostics.h"
#include "script/script_args.h"
#include "script/script_host.h"
#include "support/ace_archive.h"
#include "support/fresh_installation.h"
#include "support/page_text.h"

namespace pmsfx {
namespace {

std::map<std::string, std::string> pages;  // package 0 as the fake loader sees it
std::vector<std::string> recorded;         // arguments of test_record calls

// Appends the page to the text handed in, which already holds the prelude, and returns the pointer
// that append_page_text gives back. An unknown name returns the text unchanged, so the prelude
// runs alone. The map compares names with regard to case.
char* fake_loader(const char* name, char* text, std::uint32_t* length) {
  auto page = pages.find(name);
  if (page == pages.end()) return text;
  return test::append_page_text(text, length, page->second);
}

// Adds one string to recorded for each argument, so a call with five arguments leaves five
// entries. The return code 0 tells the interpreter that the call was correct.
APIRET APIENTRY test_record(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  for (ULONG i = 0; i < argc; ++i) recorded.push_back(script_text(argv[i]));
  set_result_empty(result);
  return 0;
}

// 300 characters are more than the 256-byte buffer the interpreter offers for a result, so
// set_result has to take its path for long texts.
APIRET APIENTRY test_long(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING result) {
  set_result(result, std::string(300, 'L'));
  return 0;
}

class RunPageTest : public ::testing::Test, protected pmsfx::test::FreshInstallation {
 protected:
  void SetUp() override {
    set_page_loader(&fake_loader);
    register_script_functions();
    RexxRegisterFunctionExe("test_record", &test_record);
    RexxRegisterFunctionExe("test_long", &test_long);
    // Both outlive a single test; entries of an earlier one would otherwise mix with the results
    // of the next.
    pages.clear();
    recorded.clear();
    payload_header = PayloadHeader{};
    payload_header.app_name = "Sample";
    payload_header.app_version = "1.0";
    payload_header.installer_title = "Sample Installer";
    payload_header.default_path = "C:\\APPS\\SAMPLE";
  }
  void TearDown() override {
    RexxDeregisterFunction("test_record");
    RexxDeregisterFunction("test_long");
    deregister_script_functions();
    // Null takes the fake out again, the same call the package 0 test uses to reach the real
    // archive.
    set_page_loader(nullptr);
    clear_page_buttons();
    set_message_title(nullptr);
  }
};

// The interpreter counts lines from the prelude's first; the packager reads the page's.
TEST(PageLineNumbers, CountedFromThePagesFirstLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"    79 +++ y = bk_box_new()", "    2 +++ y = bk_box_new()"},
      {"Error 40 running \"page1.cmd\", line 79: Incorrect call to routine",
       "Error 40 running \"page1.cmd\", line 2: Incorrect call to routine"},
      {"Error 40 running \"page1.cmd\", line 72: Incorrect call to routine",
       "Error 40 running \"page1.cmd\", line 72 of the prelude: Incorrect call to routine"},
      {"ready, line 5", "ready, line 5"},
  };
  for (const auto& [interpreter, page] : cases) EXPECT_EQ(page_line_numbers(interpreter, 77), page);
}

// The 57 in their places, then the ones added later, each after all that came before.
TEST(ScriptFunctionTable, FiftySevenNamesInRegistrationOrderThenTheAddedOnes) {
  ASSERT_EQ(script_functions.size(), 58u);
  EXPECT_STREQ(script_functions[0].name, "bk_box_pack_start");
  EXPECT_STREQ(script_functions[37].name, "bk_bitmapfile_set_bitmap");
  EXPECT_STREQ(script_functions[38].name, "inst_grabfile");
  EXPECT_STREQ(script_functions[42].name, "inst_setwindow");
  EXPECT_STREQ(script_functions[43].name, "inst_setbutton");
  EXPECT_STREQ(script_functions[55].name, "inst_bitor");
  EXPECT_STREQ(script_functions[56].name, "inst_reboot");
  EXPECT_STREQ(script_functions[57].name, "inst_queryinstalled");
  for (std::size_t i = 0; i < script_functions.size(); ++i) {
    EXPECT_NE(script_functions[i].handler, nullptr);
    // Comparing with the earlier entries alone covers each pair once; two functions of the same
    // name would fail here.
    for (std::size_t k = 0; k < i; ++k)
      EXPECT_STRNE(script_functions[i].name, script_functions[k].name);
  }
}

TEST_F(RunPageTest, PageRunsBehindThePreludeWithTheWindowAsArgument) {
  pages["page1.cmd"] =
      "parse arg window\r\n"
      "call test_record window, INSTALLER_TITLE, INSTALLER_PATH, BK_FCF_MINMAX, BK_CLR_RED\r\n"
      "call inst_setbutton 101, 'page2.cmd'\r\n"
      "call inst_setwindow 4711\r\n"
      "return 3";  // no line end at the end of the file
  // Bare line feeds here and CR LF in page1.cmd: scripts with either line end have to run.
  pages["page2.cmd"] = "parse arg window\ncall test_record window\n";
  EXPECT_EQ(run_page("page1.cmd"), 3);
  // The leading 0 is the window argument before any inst_setwindow call. 48 is BK_FCF_MINMAX,
  // which the prelude itself works out by calling inst_bitor, so the functions must be registered
  // before the prelude runs.
  EXPECT_EQ(recorded,
            (std::vector<std::string>{"0", "Sample Installer", "C:\\APPS\\SAMPLE", "48", "2"}));
  EXPECT_EQ(page_buttons[0].id, 101);
  EXPECT_STREQ(page_buttons[0].page, "page2.cmd");
  EXPECT_EQ(current_installation().install_window, 4711u);
  recorded.clear();
  run_page("page2.cmd");
  // The number page1.cmd stored with inst_setwindow is what the next run_page hands to its script
  // as the argument.
  EXPECT_EQ(recorded, std::vector<std::string>{"4711"});
  EXPECT_EQ(page_buttons[0].id, 0);  // the next page forgot the earlier buttons
}

TEST_F(RunPageTest, AQuoteInAHeaderFieldArrivesWhole) {
  payload_header.installer_title = "The \"Best\" Installer";
  // Put into the prelude as it stands, this name would end its string early and start a call of
  // its own. With the quotes doubled it remains a value, and recorded holds exactly the two texts.
  payload_header.app_name = "x\"; call test_record 'injected'; y=\"";
  pages["page1.cmd"] = "call test_record INSTALLER_TITLE, INSTALLER_APPLICATION\r\n";
  run_page("page1.cmd");
  EXPECT_EQ(recorded,
            (std::vector<std::string>{"The \"Best\" Installer", payload_header.app_name}));
}

TEST_F(RunPageTest, AMissingPageRunsThePreludeAloneAndClearsTheButtons) {
  // A button bound before the run shows that the table is emptied even when the loader finds no
  // page.
  bind_page_button(5, "old.cmd");
  EXPECT_EQ(run_page("nothere.cmd"), 0);
  EXPECT_EQ(page_buttons[0].id, 0);
  EXPECT_STREQ(page_buttons[0].page, "");
}

TEST_F(RunPageTest, LongResultsAndIncorrectCalls) {
  pages["p.cmd"] =
      "call test_record length(test_long())\r\n"
      "call inst_setbutton 5, 'a.cmd'\r\n"
      "x = bk_bitmapfile_new(1, 2)\r\n"  // an incorrect call: the script ends here
      "call inst_setbutton 6, 'b.cmd'\r\n";
  run_page("p.cmd");
  // The script sees all 300 characters. Button 5 was bound before the incorrect call and stays
  // bound; the line for button 6 is not reached.
  EXPECT_EQ(recorded, std::vector<std::string>{"300"});
  EXPECT_EQ(page_buttons[0].id, 5);
  EXPECT_EQ(page_buttons[1].id, 0);
}

TEST_F(RunPageTest, PageButtonsKeepOrderCutLongNamesAndDropBeyondTwenty) {
  std::string script;
  for (int i = 1; i <= 21; ++i)
    script += "call inst_setbutton " + std::to_string(i) + ", 'p" + std::to_string(i) + "'\r\n";
  script += "call inst_setbutton 99, '" + std::string(60, 'n') + "'\r\n";
  pages["p.cmd"] = script;
  run_page("p.cmd");
  // The buttons after the first kPageButtonCount, among them 99 with its long name, must not
  // displace or overwrite the earlier ones.
  for (int i = 0; i < kPageButtonCount; ++i) EXPECT_EQ(page_buttons[i].id, i + 1);
  clear_page_buttons();
  // 70000 needs more than 16 bits, so it shows that the id is kept whole. The name of 60
  // characters is cut to 51 and still reads as a zero-terminated string.
  bind_page_button(70000, std::string(60, 'n').c_str());
  EXPECT_EQ(page_buttons[0].id, 70000);
  EXPECT_EQ(std::string(page_buttons[0].page), std::string(51, 'n'));
}

TEST_F(RunPageTest, ExitInAnyCaseEndsTheProgramWith0) {
  // The name alone ends the program; pages has no entry for it. EXPECT_EXIT runs the call in a
  // child process, so the test program itself goes on.
  for (const char* name : {"exit", "EXIT", "Exit"})
    EXPECT_EXIT(run_page(name), ::testing::ExitedWithCode(0), "") << name;
}

// The page as an installer carries it: a file in the archive of package 0.
TEST_F(RunPageTest, WithoutAFakeThePageComesFromPackageZero) {
  set_page_loader(nullptr);
  std::string page =
      "parse arg w\r\ncall test_record 'from package 0', w, INSTALLER_APPLICATION\r\n";
  std::string other = "call test_record 'wrong page'\r\n";
  // The page is asked for as page1.cmd but stored as PAGE1.CMD, so the lookup must ignore case.
  // other.cmd stands first to show that the file is chosen by name and not by position.
  const std::string archive =
      test::ace_archive({{"other.cmd", other}, {"PAGE1.CMD", page}}, 0, test::not_solid(), 0);
  ASSERT_FALSE(HasFailure());
  PayloadHeader header = payload_header;
  header.package_count = 1;
  header.package_names = {"Support"};
  test::TempFile setup("image" + payload_bytes(header, {{2, archive}}));
  // The payload must be open and its header loaded before run_page can find the page, and it stays
  // open until the run is over.
  ASSERT_TRUE(open_payload_file(setup.path().c_str()));
  ASSERT_EQ(load_header(), 1);
  current_installation().install_window = 12;
  run_page("page1.cmd");
  close_payload_file();
  EXPECT_EQ(recorded, (std::vector<std::string>{"from package 0", "12", "Sample"}));
}

TEST_F(RunPageTest, APageFileInTheCurrentDirectoryIsDeletedAfterwards) {
  std::filesystem::path drive = test::temp_path("pmsfx-script-drive");
  std::filesystem::remove(drive);
  std::filesystem::create_directory(drive);
  cp_reset();
  std::string error;
  // Maps C to the scratch folder and boots from it, so that the file written there through the
  // host's path lies in the current directory of the emulated drives.
  ASSERT_TRUE(cp_configure(("C=" + drive.string()).c_str(), "C", error)) << error;
  std::ofstream(drive / "page3.cmd") << "say 'copy'\r\n";
  pages["page3.cmd"] = "call test_record 'ran'\r\n";
  run_page("page3.cmd");
  // The loader's text ran, not the file's: the say line would have recorded nothing. The file of
  // the same name is just removed.
  EXPECT_EQ(recorded, std::vector<std::string>{"ran"});
  EXPECT_FALSE(std::filesystem::exists(drive / "page3.cmd"));
  cp_reset();
  std::filesystem::remove_all(drive);
}

}  // namespace
}  // namespace pmsfx
