// setup --uninstall on the sample product, as a user runs it: an installation and its
// removal leave the drives and the desktop as they were (the log, CONFIG.SYS's backup and
// the temporary folder apart), CONFIG.SYS byte for byte; with two destinations PATH picks
// one; changed files and the user's CONFIG.SYS lines stay; a forged log line removes nothing.
#include <algorithm>

#include "e2e_support.h"
#include "support/tree_snapshot.h"

namespace pmsfx::e2e {
namespace {

const char kYes[] = "answer \"Do you wish to remove *\" yes\n";

class Uninstall : public ::testing::Test {
 protected:
  // The drives apart from what an installation and its removal may leave changed.
  std::map<std::string, std::string> drives() const {
    const fs::path c = box_.root() / "C";
    return test::snapshot(box_.root(),
                          {box_.root() / "unattended.rsp", box_.root() / ".stdout",
                           box_.root() / ".stderr", box_.root() / "shots",
                           c / "OS2" / "INSTALL" / "DODODI.LOG", c / "CONFIG.NST", c / "TEMP"});
  }
  void install(const std::string& destination = "C:\\APPS\\SAMPLE",
               const std::string& drive = "C") {
    Wizard w;
    w.destination = destination;
    w.drive = drive;
    RunResult r = box_.run(response_for(w));
    ASSERT_EQ(r.code, 0) << r.err;
  }
  RunResult uninstall(const std::string& response, std::vector<std::string> extra = {}) {
    extra.insert(extra.begin(), "--uninstall");
    return box_.run(response, extra);
  }
  std::vector<std::string> last_section() const { return box_.log_sections().back(); }

  Sandbox box_;
};

TEST_F(Uninstall, InstallThenUninstallLeavesTheDrivesAsBefore) {
  const auto before = drives();
  ASSERT_NO_FATAL_FAILURE(install());
  ASSERT_EQ(box_.sample_objects().size(), 4u);
  RunResult r = uninstall(kYes, {"--screenshots", (box_.root() / "shots").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(drives(), before);
  EXPECT_EQ(box_.read("C:\\CONFIG.SYS"), kConfigSys);
  EXPECT_TRUE(box_.sample_objects().empty());
  EXPECT_EQ(last_section(), (std::vector<std::string>{"[Sample]", "<Version>,1.0",
                                                      "<Uninstalled>,C:\\APPS\\SAMPLE"}));
  EXPECT_NE(r.err.find("Do you wish to remove Sample 1.0 from C:\\APPS\\SAMPLE?"),
            std::string::npos);
  EXPECT_NE(r.err.find("Sample 1.0 has been removed from C:\\APPS\\SAMPLE."), std::string::npos);
  EXPECT_NE(r.err.find("uninstall ended: 8 files removed"), std::string::npos);
  // Pictures of the question, the progress window and the last box.
  std::string index = read_file(box_.root() / "shots" / "index.txt");
  EXPECT_NE(index.find("\tuninstall\tSample Installer\tpage"), std::string::npos) << index;
  EXPECT_NE(index.find("\tuninstall\tSample Installer\tbox"), std::string::npos) << index;

  RunResult listed = box_.run("", {"--installed"});
  EXPECT_EQ(listed.code, 0) << listed.err;
  EXPECT_EQ(listed.out, "Sample\t1.0\tC:\\APPS\\SAMPLE\t8\tuninstalled\n");

  // Nothing installed any more.
  r = uninstall(kYes);
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("Sample is not installed."), std::string::npos) << r.err;
}

TEST_F(Uninstall, NoToTheQuestionChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(install());
  const auto installed = drives();
  const std::string log = box_.log();
  RunResult r = uninstall("answer \"Do you wish to remove *\" no\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(drives(), installed);
  EXPECT_EQ(box_.log(), log);
  // Without an answer the unattended run stops as at any unanswered question.
  r = uninstall("");
  EXPECT_EQ(r.code, 4) << r.err;
  EXPECT_EQ(drives(), installed);
}

// Installed on C: and D:. Without PATH the installer names both and stops; with it only that
// installation goes (the CONFIG.SYS folder of the other stays), then the other.
TEST_F(Uninstall, PathPicksOneOfTwoDestinations) {
  const auto before = drives();
  ASSERT_NO_FATAL_FAILURE(install());
  ASSERT_NO_FATAL_FAILURE(install("D:\\SAMPLE", "D"));
  RunResult r = uninstall(kYes);
  EXPECT_EQ(r.code, 4) << r.err;
  EXPECT_NE(r.err.find("installed in: C:\\APPS\\SAMPLE"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("installed in: D:\\SAMPLE"), std::string::npos) << r.err;
  EXPECT_TRUE(box_.exists("D:\\SAMPLE\\README.TXT"));

  r = uninstall(kYes, {"d:\\sample"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(box_.exists("D:\\SAMPLE"));
  EXPECT_TRUE(box_.exists("C:\\APPS\\SAMPLE\\README.TXT"));
  const std::string config = box_.read("C:\\CONFIG.SYS");
  EXPECT_NE(config.find("LIBPATH=.;C:\\OS2\\DLL;C:\\APPS\\SAMPLE\\BIN;\r\n"), std::string::npos)
      << config;
  EXPECT_EQ(config.find("D:\\SAMPLE"), std::string::npos) << config;
  // The second installation's objects had replaced the first's: they stay for it.
  EXPECT_NE(r.err.find("desktop object kept: Sample (<SAMPLE_FOLDER>): it replaced"),
            std::string::npos)
      << r.err;

  r = uninstall(kYes);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(drives(), before);
  EXPECT_EQ(box_.read("C:\\CONFIG.SYS"), kConfigSys);
  EXPECT_TRUE(box_.sample_objects().empty());
}

// Installed twice into the same place: the first uninstall takes back the second
// installation (its files; its objects had replaced the first's and stay; CONFIG.SYS has the
// first's lines, the RUN line the second had moved to the end staying there; the folders
// the first made stay for it), the second takes back the first, and the drives are as
// before both.
TEST_F(Uninstall, TwoInstallationsInOnePlace) {
  const auto before = drives();
  ASSERT_NO_FATAL_FAILURE(install());
  std::vector<std::string> first_lines = split_lines(box_.read("C:\\CONFIG.SYS"));
  ASSERT_NO_FATAL_FAILURE(install());
  RunResult r = uninstall(kYes);
  ASSERT_EQ(r.code, 0) << r.err;
  for (const SampleFile& file : sample_files())
    EXPECT_FALSE(box_.exists("C:\\APPS\\SAMPLE\\" + file.installed)) << file.installed;
  std::vector<std::string> lines = split_lines(box_.read("C:\\CONFIG.SYS"));
  std::sort(first_lines.begin(), first_lines.end());
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, first_lines);
  EXPECT_EQ(box_.sample_objects().size(), 4u);

  r = uninstall(kYes);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(drives(), before);
  EXPECT_EQ(box_.read("C:\\CONFIG.SYS"), kConfigSys);
  EXPECT_TRUE(box_.sample_objects().empty());
  r = uninstall(kYes);
  EXPECT_EQ(r.code, 1) << r.err;
}

// The user changed a file and CONFIG.SYS after the installation: No keeps the file (and so
// its folder), the user's CONFIG.SYS lines stay, the line they edited is named and kept.
TEST_F(Uninstall, ChangedFileAndUserEditedConfigSys) {
  ASSERT_NO_FATAL_FAILURE(install());
  write_file(box_.host("C:\\APPS\\SAMPLE\\SAMPLE.INI"), "the user's settings\r\n");
  std::string config = box_.read("C:\\CONFIG.SYS");
  const std::string run_line = "RUN=C:\\APPS\\SAMPLE\\BIN\\SAMPLED.EXE";
  config.replace(config.find(run_line), run_line.size(), run_line + " /QUIET");
  config = "REM the user's own line\r\n" + config + "SET MINE=1\r\n";
  write_file(box_.host("C:\\CONFIG.SYS"), config);

  RunResult r =
      uninstall(std::string(kYes) + "answer \"Do you wish to remove the changed file *\" no\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("kept, changed since the installation: C:\\APPS\\SAMPLE\\SAMPLE.INI"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(box_.read("C:\\APPS\\SAMPLE\\SAMPLE.INI"), "the user's settings\r\n");
  EXPECT_FALSE(box_.exists("C:\\APPS\\SAMPLE\\README.TXT"));
  EXPECT_FALSE(box_.exists("C:\\APPS\\SAMPLE\\BIN"));
  EXPECT_EQ(box_.read("C:\\CONFIG.SYS"),
            "REM the user's own line\r\n" + kConfigSys + run_line + " /QUIET\r\nSET MINE=1\r\n");
  EXPECT_NE(
      r.err.find("CONFIG.SYS line left alone, not found as the installation wrote it: " + run_line),
      std::string::npos)
      << r.err;
  EXPECT_EQ(last_section().back(), "<Uninstalled>,C:\\APPS\\SAMPLE");
}

TEST_F(Uninstall, ChangedFileRemovedOnYes) {
  ASSERT_NO_FATAL_FAILURE(install());
  write_file(box_.host("C:\\APPS\\SAMPLE\\SAMPLE.INI"), "the user's settings\r\n");
  RunResult r =
      uninstall(std::string(kYes) + "answer \"Do you wish to remove the changed file *\" yes\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(box_.exists("C:\\APPS"));
}

// A section from before the log recorded destinations and CRCs, with a forged line naming
// CONFIG.SYS: the sample's file it names goes (the payload holds it and its bytes are the
// payload's), CONFIG.SYS stays.
TEST_F(Uninstall, ForgedLineInAnOldSection) {
  write_file(box_.host("C:\\APPS\\SAMPLE\\README.TXT"),
             read_file(sample_dir() / "files" / "docs" / "README.TXT"));
  write_file(box_.host("C:\\APPS\\SAMPLE\\MINE.TXT"), "the user's");
  write_file(
      box_.host("C:\\OS2\\INSTALL\\DODODI.LOG"),
      "[Sample]\r\n<Version>,1.0\r\n<Start>\r\n<FileInst>,C:\\CONFIG.SYS\r\n"
      "<FileInst>,C:\\APPS\\SAMPLE\\MINE.TXT\r\n<FileInst>,C:\\APPS\\SAMPLE\\README.TXT\r\n");
  RunResult r = uninstall(kYes);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("Do you wish to remove Sample 1.0 from C:\\?"), std::string::npos) << r.err;
  EXPECT_EQ(box_.read("C:\\CONFIG.SYS"), kConfigSys);
  EXPECT_EQ(box_.read("C:\\APPS\\SAMPLE\\MINE.TXT"), "the user's");
  EXPECT_FALSE(box_.exists("C:\\APPS\\SAMPLE\\README.TXT"));
  EXPECT_NE(r.err.find("kept, not a file of this installer: C:\\CONFIG.SYS"), std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace pmsfx::e2e
