// The exit codes a user or a script sees, each from the situation that gives it.
#include "e2e_support.h"

namespace pmsfx::e2e {
namespace {

std::string full_install_then(const std::string& finish) {
  Wizard w;
  w.finish = finish;
  return response_for(w);
}

std::string without_desktop_answer() {
  Wizard w;
  w.desktop = "";
  return response_for(w);
}

struct Case {
  const char* name;
  std::string response;
  std::vector<std::string> options;
  int code;
  std::string in_stderr;  // empty: nothing asked of it
  bool installed;         // the program files are there afterwards
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ExitCode : public ::testing::TestWithParam<Case> {};

TEST_P(ExitCode, OfTheSituation) {
  const Case& c = GetParam();
  Sandbox box;
  box.env = "PMSFX_RESPONSE_TIMEOUT=3 ";  // a step that cannot be done fails after 3 s
  RunResult r = box.run(c.response, c.options);
  EXPECT_EQ(r.code, c.code) << r.err;
  if (!c.in_stderr.empty()) {
    EXPECT_NE(r.err.find(c.in_stderr), std::string::npos) << r.err;
  }
  EXPECT_EQ(box.exists("C:\\APPS\\SAMPLE\\BIN\\SAMPLE.EXE"), c.installed);
}

INSTANTIATE_TEST_SUITE_P(
    Situations, ExitCode,
    ::testing::Values(
        Case{"CancelOnTheWelcomePage", "press 102\n", {}, 0, "", false},
        // Next on the licence page without accepting keeps the page and says why.
        Case{"LicenceDeclinedThenCancel",
             "press 101\npress 101\ncheck 202\npress 101\npress 102\n",
             {},
             0,
             "Sample can only be installed when you accept its licence.",
             false},
        Case{"FinishedInstall", full_install_then("press 101\n"), {}, 0, "", true},
        // Without the restart device the request comes back; the page says so.
        Case{"RestartNotPossible",
             full_install_then("press 105\npress 101\n"),
             {},
             0,
             "The computer could not be restarted from here.",
             true},
        Case{"RestartRequested",
             full_install_then("press 105\n"),
             {"--restart-device"},
             5,
             "",
             true},
        Case{"QuestionWithoutAnswer",
             without_desktop_answer(),
             {},
             4,
             "no answer for the question \"Do you wish to make WPS items on your desktop?\"",
             true},
        Case{"StepThatCannotBeDone", "press 999\n", {}, 4, "line 1 (press 999)", false},
        Case{"BadOption",
             "press 102\n",
             {"--display", "nowhere"},
             64,
             "--display must be headless or x11",
             false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExitCodeNoPayload, TheBareStubSaysItHasNoHeader) {
  Sandbox box;
  RunResult r = box.run("press 102\n", {}, binary_dir() / "bin" / "pmsfx-stub");
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find("Could not find Rirorurerevuz header in executable."), std::string::npos)
      << r.err;
}

TEST(ExitCodeLog, NoInstallLogDirectoryEndsTheRunWithOne) {
  Sandbox box;
  fs::remove_all(box.root() / "C" / "OS2" / "INSTALL");
  RunResult r = box.run(response_for(Wizard{}));
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(
      r.err.find("Log file \"C:\\OS2\\INSTALL\\DODODI.LOG\" open failed! Installation aborted!"),
      std::string::npos)
      << r.err;
  EXPECT_FALSE(box.exists("C:\\APPS"));
}

}  // namespace
}  // namespace pmsfx::e2e
