// A second install over the first, with each answer to the overwrite question: what happens
// to files changed since (contents, time stamps), the second log section, the exit code.
#include "e2e_support.h"

namespace pmsfx::e2e {
namespace {

constexpr std::time_t kOldStamp = 978307200;  // 2001-01-01
const std::vector<std::string> kChanged = {"C:\\APPS\\SAMPLE\\SAMPLE.INI",
                                           "C:\\APPS\\SAMPLE\\README.TXT"};

struct Case {
  const char* name;
  std::string overwrite;     // answer to every question
  std::string more_answers;  // answers that win over it for some files
  bool ini_replaced, readme_replaced;
  int file_lines;  // <FileInst> lines of the second section
  int code;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Reinstall : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    RunResult first = box_.run(response_for(Wizard{}));
    ASSERT_EQ(first.code, 0) << first.err;
    for (const std::string& path : kChanged) {
      write_file(box_.host(path), "changed\r\n");
      set_mtime(box_.host(path), kOldStamp);
    }
    config_after_first_ = box_.read("C:\\CONFIG.SYS");
  }
  Sandbox box_;
  std::string config_after_first_;
};

int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
  return n;
}

TEST_P(Reinstall, AnswersDecideWhatIsReplaced) {
  const Case& c = GetParam();
  Wizard w;
  w.overwrite = c.overwrite;
  w.more_answers = c.more_answers;
  w.remove = "no";
  RunResult r = box_.run(response_for(w));
  ASSERT_EQ(r.code, c.code) << r.err;

  auto check = [&](const std::string& path, const std::string& source, bool replaced) {
    SCOPED_TRACE(path);
    if (replaced) {
      EXPECT_EQ(box_.read(path), read_file(sample_dir() / "files" / source));
      EXPECT_LE(std::abs(mtime_of(box_.host(path)) - mtime_of(sample_dir() / "files" / source)), 2);
    } else {
      EXPECT_EQ(box_.read(path), "changed\r\n");
      EXPECT_EQ(mtime_of(box_.host(path)), kOldStamp);
    }
  };
  check(kChanged[0], "program/SAMPLE.INI", c.ini_replaced);
  check(kChanged[1], "docs/README.TXT", c.readme_replaced);

  auto sections = box_.log_sections();
  ASSERT_EQ(sections.size(), 2u) << box_.log();
  const auto& second = sections[1];
  EXPECT_EQ(second[0], "[Sample]");
  EXPECT_EQ(second[1], "<Version>,1.0");
  EXPECT_EQ(second[2], "<Start>");
  EXPECT_EQ(second[3], "<InstallPath>,C:\\APPS\\SAMPLE");
  EXPECT_EQ(count_prefix(second, "<FileInst>"), c.file_lines) << box_.log();
  EXPECT_EQ(count_prefix(second, "<FileCRC>"), c.file_lines) << box_.log();
  // The destination existed: no directory of it is new, but the archive's own directory
  // entries are recorded again.
  EXPECT_EQ(second[4], "<NewDir>,C:\\APPS\\SAMPLE\\BIN");
  bool replaced_ini = false;
  for (const std::string& l : second)
    replaced_ini |= l == "<FileInst>,C:\\APPS\\SAMPLE\\SAMPLE.INI";
  EXPECT_EQ(replaced_ini, c.ini_replaced);

  if (c.code == 0) {
    // The same objects again, replaced by their ids rather than doubled.
    EXPECT_EQ(box_.sample_objects(), expected_objects("C:\\APPS\\SAMPLE", {1, 2, 3}));
    // Each object replaced the one of the same id that the first run made.
    EXPECT_EQ(count_prefix(second, "<WPSReplaced>,<SAMPLE_"), 4) << box_.log();
    EXPECT_EQ(second.back(), "<Completed>");
    EXPECT_EQ(second[second.size() - 2],
              "<CFAddLine>,C:\\CONFIG.SYS,RUN=C:\\APPS\\SAMPLE\\BIN\\SAMPLED.EXE")
        << "the line record takes the equal line out and puts it in again; SET and LIBPATH hold "
           "already";
    // The RUN line moves to the end; nothing else changes.
    std::string expected = config_after_first_;
    const std::string run = "RUN=C:\\APPS\\SAMPLE\\BIN\\SAMPLED.EXE\r\n";
    expected.erase(expected.find(run), run.size());
    EXPECT_EQ(box_.read("C:\\CONFIG.SYS"), expected + run);
  } else {
    EXPECT_NE(r.err.find("User aborted installation!"), std::string::npos) << r.err;
    EXPECT_EQ(count_prefix(second, "<WPS"), 0);
    EXPECT_EQ(count_prefix(second, "<CF"), 0);
    EXPECT_EQ(count_prefix(second, "<Removed>"), 0) << "the removal was declined";
    EXPECT_EQ(count_prefix(second, "<Completed>"), 0);
    EXPECT_EQ(box_.read("C:\\CONFIG.SYS"), config_after_first_);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Reinstall,
    ::testing::Values(Case{"Yes", "yes", "", true, true, 8, 0},  //
                      Case{"All", "all", "", true, true, 8, 0},  //
                      Case{"No", "no", "", false, false, 0, 0},
                      Case{"YesButNoForTheIni", "yes",
                           "answer \"Overwrite file *SAMPLE.INI*\" no\n", false, true, 7, 0},
                      // All at BIN\SAMPLE.DLL replaces SAMPLE.INI unasked, though an answer says No
                      // for it; the next package asks again, and MANUAL.TXT gets its No.
                      Case{"AllCoversTheRestOfItsPackage", "all",
                           "answer \"Overwrite file *SAMPLE.INI*\" no\nanswer \"Overwrite file "
                           "*MANUAL.TXT*\" no\n",
                           true, true, 7, 0},
                      // Cancel at the first file there already (BIN\SAMPLE.DLL): nothing after it.
                      Case{"Cancel", "cancel", "", false, false, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Cancel with the removal accepted: the section is closed with <Removed> and <End>, and the
// files this run had installed before the question are deleted, older ones are not.
TEST(ReinstallCancel, RemovalDeletesOnlyThisRunsFiles) {
  Sandbox box;
  // The first install leaves only the documentation.
  Wizard first;
  first.packages = {1};
  ASSERT_EQ(box.run(response_for(first)).code, 0);
  // The second takes every package; the program files are new, the first documentation file
  // asks, and the answer is Cancel.
  Wizard second;
  second.overwrite = "cancel";
  second.remove = "yes";
  RunResult r = box.run(response_for(second));
  EXPECT_EQ(r.code, 1) << r.err;
  auto sections = box.log_sections();
  ASSERT_EQ(sections.size(), 2u) << box.log();
  EXPECT_EQ(sections[1][sections[1].size() - 2], "<Removed>");
  EXPECT_EQ(sections[1].back(), "<End>");
  EXPECT_FALSE(box.exists("C:\\APPS\\SAMPLE\\BIN\\SAMPLE.EXE")) << "installed by the cancelled run";
  EXPECT_FALSE(box.exists("C:\\APPS\\SAMPLE\\SAMPLE.USR"));
  EXPECT_TRUE(box.exists("C:\\APPS\\SAMPLE\\BIN")) << "directories stay";
  EXPECT_TRUE(box.exists("C:\\APPS\\SAMPLE\\MANUAL.TXT")) << "from the first run, left alone";
  EXPECT_TRUE(box.exists("C:\\APPS\\SAMPLE\\README.TXT"));
}

}  // namespace
}  // namespace pmsfx::e2e

namespace pmsfx::e2e {
namespace {

// An overwrite question nobody answers ends the run with code 4; the screen it shows has the
// question over the installing page, whose "Exit Installation" button (258) is disabled
// while the question is open.
TEST(ReinstallUnanswered, TheQuestionDisablesExitInstallation) {
  Sandbox box;
  ASSERT_EQ(box.run(response_for(Wizard{})).code, 0);
  Wizard w;
  w.overwrite = "";
  RunResult r = box.run(response_for(w));
  EXPECT_EQ(r.code, 4) << r.err;
  EXPECT_NE(
      r.err.find(
          "no answer for the question \"Overwrite file \"C:\\APPS\\SAMPLE\\BIN\\SAMPLE.DLL\"?\""),
      std::string::npos)
      << r.err;
  std::size_t button = r.err.find("id=258 \"Exit Installation\"");
  ASSERT_NE(button, std::string::npos) << r.err;
  std::string line = r.err.substr(button, r.err.find('\n', button) - button);
  EXPECT_NE(line.find(" disabled"), std::string::npos) << line;
}

}  // namespace
}  // namespace pmsfx::e2e
