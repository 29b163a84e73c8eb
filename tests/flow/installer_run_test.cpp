// Built installers run as a user starts them: the start-up exit codes and their messages,
// whole page flows driven by response files, and the response runs that must stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow_support.h"
#include "payload/payload_format.h"
#include "payload/payload_reader.h"

namespace pmsfx::flow {
namespace {

class InstallerRunTest : public ::testing::Test {
 protected:
  void SetUp() override { make_boot_drive(dir_.path()); }

  // A product of its own each time: the pages of an earlier one go first.
  void install(const Product& product) {
    fs::remove_all(dir_ / "pages");
    ASSERT_TRUE(build(dir_.path(), product, setup_));
  }

  Outcome start(const std::string& options, const std::string& env = "") {
    return run(dir_.path(), "./setup", "--drives C=c --boot-drive C --display headless " + options,
               env);
  }

  void response(const std::string& steps) { write_file(dir_ / "steps.rsp", steps); }

  // Where a marker's plain bytes start in the installer.
  std::size_t marker_at(const char* encoded) {
    std::string bytes = read_file(setup_);
    std::size_t at = bytes.find(decode_marker_string(encoded));
    EXPECT_NE(at, std::string::npos);
    return at;
  }

  // The damaged installer replaces the file by a rename, never in place: a program image that
  // is still being released after the last run would refuse a write (ETXTBSY).
  void replace_setup(const std::string& bytes) {
    const fs::path next = dir_ / "setup.next";
    write_file(next, bytes);
    fs::permissions(next, fs::perms::owner_all);
    fs::rename(next, setup_);
  }
  void cut_at(const std::string& whole, std::size_t length) {
    replace_setup(whole.substr(0, length));
  }

  fs::path temp() const { return dir_ / "c" / "TEMP"; }

  TempDir dir_;
  fs::path setup_;
};

Product three_pages() {
  Product product;
  product.pages["page1.cmd"] = page("Welcome", {{101, "~Next >"}, {102, "Cancel"}},
                                    "call inst_setbutton 101, 'page2.cmd'\r\n"
                                    "call inst_setbutton 102, 'exit'\r\n"
                                    "call inst_setwindow frame\r\n"
                                    "say 'page1' previous\r\n");
  product.pages["page2.cmd"] = page("Options", {{201, "~Next >"}},
                                    "entry = bk_entryfield_new('C:\\APPS\\FLOW', 21)\r\n"
                                    "check = bk_checkbox_new('Objects', 22)\r\n"
                                    "call bk_box_pack_start row, entry, 120, 24, 0, 0, 2\r\n"
                                    "call bk_box_pack_start row, check, 80, 24, 0, 0, 2\r\n"
                                    "call bk_window_set_pos_size frame, 20, 20, 420, 120\r\n"
                                    "call inst_setbutton 201, 'page3.cmd'\r\n"
                                    "call inst_savevar 'check', check\r\n"
                                    "call inst_savevar 'entry', entry\r\n"
                                    "say 'page2' (previous > 0)\r\n");
  product.pages["page3.cmd"] = page("Finished", {{301, "~Finish"}},
                                    "say 'page3' bk_checkbox_query(inst_findvar('check')) "
                                    "inst_querytext(inst_findvar('entry'))\r\n"
                                    "call inst_setbutton 301, 'Exit'\r\n");
  return product;
}

TEST_F(InstallerRunTest, ThreePagesFromPage1ToTheExitPage) {
  install(three_pages());
  response(
      "# Welcome\n"
      "press \"Next >\"\n"
      "# Options\n"
      "type 21 \"D:\\PROGRAMS\\FLOW\"\n"
      "check 22\n"
      "press 201\n"
      "# Finished\n"
      "press 301\n");
  Outcome outcome = start("--response steps.rsp --screenshots shots");
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "page1 0\npage2 1\npage3 1 D:\\PROGRAMS\\FLOW\n") << outcome.err;
  // The pages' files went again, and "Exit" was never a file.
  for (const char* name : {"page1.cmd", "page2.cmd", "page3.cmd", "Exit", "exit"})
    EXPECT_FALSE(fs::exists(temp() / name)) << name;
  // A picture of the screen after each page: one window, then two, then three.
  for (const char* name : {"0001-page-1.png", "0002-page-2.png", "0003-page-3.png"})
    EXPECT_EQ(read_file(dir_ / "shots" / name).substr(0, 8), "\x89PNG\r\n\x1a\n") << name;
  EXPECT_FALSE(fs::exists(dir_ / "shots" / "0004-page-1.png"));
}

// The page loop ends with code 0 when the user leaves page 1 by a button whose target is
// "exit" or closes its window.
TEST_F(InstallerRunTest, LeavingThePageLoopEndsWithCodeZero) {
  install(three_pages());
  struct Case {
    const char* what;
    const char* steps;
  };
  const Case cases[] = {
      {"a button to exit", "press 102   # Cancel leads to exit\n"},
      {"closing the window", "close\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    response(c.steps);
    Outcome outcome = start("--response steps.rsp");
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "page1 0\n");
    EXPECT_EQ(outcome.err,
              "pmsfx-stub: unattended run ended: 0 files copied (0 bytes), exit code 0\n");
  }
}

// What start-up meets in a damaged installer: each exit code with its message, shown as a
// message box (one line on stderr when headless; no title before the header is loaded).
TEST_F(InstallerRunTest, StartUpExitCodes) {
  install(three_pages());
  std::string whole = read_file(setup_);
  const std::size_t header = marker_at(kHeaderMarkerEncoded);
  const std::size_t section = marker_at(kSectionMarkerEncoded);
  struct Case {
    const char* what;
    std::function<void()> damage;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"no header marker",
       [&] {
         std::string bytes = whole;
         bytes[header] ^= 0x20;
         replace_setup(bytes);
       },
       2, "Could not find Rirorurerevuz header in executable.\n"},
      {"header without terminator", [&] { cut_at(whole, header + kHeaderMarkerLength + 40); }, 3,
       "Could not load all required variables!\n"},
      {"no section for package 0", [&] { cut_at(whole, section); }, 2,
       "Flow Test: Could not find ACE header in executable.\n"},
  };
  for (const Case& c : cases) {
    c.damage();
    Outcome outcome = start("");
    EXPECT_EQ(outcome.code, c.code) << c.what;
    EXPECT_EQ(outcome.err, c.message) << c.what;
    EXPECT_EQ(outcome.out, "") << c.what;
  }
}

// A file that may be run but not read: the program cannot open itself, neither through its
// start path nor through the running executable.
TEST_F(InstallerRunTest, AnInstallerThatCannotReadItselfEndsWithCodeOne) {
  install(three_pages());
  fs::permissions(setup_, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(dir_ / "c", fs::perms::all);
  if (std::system("setpriv --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
  Outcome outcome = run(dir_.path(), "setpriv --reuid=65534 --regid=65534 --clear-groups ./setup",
                        "--drives C=c --display headless");
  if (outcome.err.find("setpriv") != std::string::npos) GTEST_SKIP() << outcome.err;
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.err, "Could not open SFX archive for reading!\n");
}

TEST_F(InstallerRunTest, ResponseFilesThatCannotBePlayed) {
  install(three_pages());
  struct Case {
    const char* steps;  // null: no file at all
    const char* message;
  };
  const Case cases[] = {
      {"press 101\n\npush 3\n",
       "pmsfx-stub: response file steps.rsp, line 3: unknown step \"push\"\n"},
      {"type 21 \"C:\\X\n",
       "pmsfx-stub: response file steps.rsp, line 1: a text is not closed by \"\n"},
      {nullptr, "pmsfx-stub: cannot read the response file steps.rsp: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    fs::remove(dir_ / "steps.rsp");
    if (c.steps) response(c.steps);
    Outcome outcome = start("--response steps.rsp");
    EXPECT_EQ(outcome.code, 4) << c.message;
    EXPECT_EQ(outcome.err, c.message);
    EXPECT_EQ(outcome.out, "") << "nothing ran";
  }
}

// An installation whose end asks about desktop objects: answered, the run goes on to its
// next page; unanswered, the response run stops there.
Product installing() {
  Product product;
  product.package_files["README.TXT"] = "Read me.\r\n";
  product.more_toml =
      "\n[[folder]]\npackage = 1\ntitle = 'Flow'\nlocation = '<WP_DESKTOP>'\nid = "
      "'<FLOW_FOLDER>'\n";
  product.pages["page1.cmd"] = installing_page();
  product.pages["done.cmd"] = done_page();
  return product;
}

TEST_F(InstallerRunTest, AnAnsweredInstallationRunsToItsNextPage) {
  install(installing());
  response(
      "answer \"Do you wish to make WPS items*\" no\n"
      "wait run\n"
      "press \"Finish\"\n");
  // The install log's stream stays open to the end, where the leak checker of a sanitizer
  // build counts its buffer as lost.
  Outcome outcome =
      start("--response steps.rsp --screenshots shots", "ASAN_OPTIONS=detect_leaks=0");
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "done\n");
  // The question was pictured as it opened, over the installing page.
  bool box_pictured = false;
  for (const auto& entry : fs::directory_iterator(dir_ / "shots"))
    box_pictured |= entry.path().filename().string().find("-box-1.png") != std::string::npos;
  EXPECT_TRUE(box_pictured);
  EXPECT_EQ(read_file(dir_ / "c" / "APPS" / "FLOW" / "README.TXT"), "Read me.\r\n");
  EXPECT_NE(outcome.err.find("Flow Test: Do you wish to make WPS items on your desktop?"),
            std::string::npos);
}

// A response run stops with code 4 at a step it cannot carry out, and at a question it has no
// answer for: the report names the line and the cause and lists the windows on screen.
TEST_F(InstallerRunTest, AResponseRunThatCannotGoOnEndsWithCodeFour) {
  struct Case {
    const char* what;
    Product (*product)();
    const char* steps;
    const char* env;
    const char* out;                   // what the pages said before the run stopped
    std::vector<const char*> reports;  // the report's first lines, one of these
    const char* before;                // what stderr holds before it (the question's line)
    std::vector<const char*> on_screen;
  };
  const Case cases[] = {
      {"a step that cannot be carried out",
       three_pages,
       "press 101\npress 999   # no such button\npress 201\n",
       "PMSFX_RESPONSE_TIMEOUT=1",
       "page1 0\npage2 1\n",
       {"pmsfx-stub: response file steps.rsp, line 2 (press 999): no button with id 999 on screen "
        "within 1 s\nOn screen:\n"},
       "",
       {"#1 id=0 \"Options\"", "#3 id=201 \"~Next >\""}},
      // The question may come before the player has reached its first step.
      {"a question without an answer",
       installing,
       "wait run\npress \"Finish\"\n",
       "",
       "",
       {"pmsfx-stub: response file steps.rsp, line 1 (wait run): no answer for the question \"Do "
        "you wish to make WPS items on your desktop?\"\nOn screen:\n",
        "pmsfx-stub: response file steps.rsp, before line 1 (wait run): no answer for the question "
        "\"Do you wish to make WPS items on your desktop?\"\nOn screen:\n"},
       "pmsfx-stub: package 1 of 1 (Program): 1 file, 100%\n"
       "Flow Test: Do you wish to make WPS items on your desktop?\n",
       {"\"Installing\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    install(c.product());
    response(c.steps);
    Outcome outcome = start("--response steps.rsp", c.env);
    EXPECT_EQ(outcome.code, 4);
    EXPECT_EQ(outcome.out, c.out);
    std::size_t report = std::string::npos;
    for (const char* r : c.reports) report = std::min(report, outcome.err.find(r));
    ASSERT_NE(report, std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.substr(0, report), c.before);
    for (const char* window : c.on_screen)
      EXPECT_NE(outcome.err.find(window, report), std::string::npos) << window << "\n"
                                                                     << outcome.err;
  }
}

}  // namespace
}  // namespace pmsfx::flow
