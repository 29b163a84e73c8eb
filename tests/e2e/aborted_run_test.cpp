// Runs that fail on a destination that cannot be written, with the removal question
// answered Yes and No: the messages, what stays on disk, the log's end, the exit code.
#include "e2e_support.h"

namespace pmsfx::e2e {
namespace {

struct Case {
  const char* name;
  const char* obstacle;  // "file": a file where the EXTRAS directory goes; "readonly": a
                         // read-only README.TXT that must be replaced
  const char* message;   // the error box's text
  bool remove;           // the answer to the removal question
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class AbortedRun : public ::testing::TestWithParam<Case> {};

TEST_P(AbortedRun, RemovalQuestionDecidesWhatStays) {
  const Case& c = GetParam();
  Sandbox box;
  fs::path dest = box.root() / "C" / "APPS" / "SAMPLE";
  std::string obstacle;
  if (std::string(c.obstacle) == "file") {
    write_file(dest / "EXTRAS", "not a directory\r\n");
    obstacle = "C:\\APPS\\SAMPLE\\EXTRAS";
  } else {
    write_file(dest / "README.TXT", "read-only\r\n");
    fs::permissions(dest / "README.TXT",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    obstacle = "C:\\APPS\\SAMPLE\\README.TXT";
  }

  Wizard w;
  w.overwrite = "yes";
  w.remove = c.remove ? "yes" : "no";
  RunResult r = box.run(response_for(w));
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Error unpacking files, Installer may be corrupt!"), std::string::npos)
      << r.err;

  // The program files were copied before the failure; what became of them is the answer's.
  for (const char* path : {"C:\\APPS\\SAMPLE\\BIN\\SAMPLE.EXE", "C:\\APPS\\SAMPLE\\SAMPLE.INI",
                           "C:\\APPS\\SAMPLE\\SAMPLE.USR", "C:\\APPS\\SAMPLE\\MANUAL.TXT"})
    EXPECT_EQ(box.exists(path), !c.remove) << path;
  EXPECT_TRUE(box.exists("C:\\APPS\\SAMPLE\\BIN")) << "directories are never removed";
  EXPECT_TRUE(box.exists(obstacle)) << "the obstacle is not this run's";
  EXPECT_FALSE(box.exists("C:\\APPS\\SAMPLE\\EXTRAS\\TIPS.TXT"));

  auto sections = box.log_sections();
  ASSERT_EQ(sections.size(), 1u) << box.log();
  const auto& log = sections[0];
  if (c.remove) {
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "<Removed>");
    EXPECT_EQ(log.back(), "<End>");
  } else {
    for (const std::string& line : log) EXPECT_NE(line, "<Removed>");
  }
  // Nothing of a completed run's end happened.
  for (const std::string& line : log) {
    EXPECT_NE(line.rfind("<WPS", 0), 0u) << line;
    EXPECT_NE(line.rfind("<CF", 0), 0u) << line;
  }
  EXPECT_EQ(box.read("C:\\CONFIG.SYS"), kConfigSys);
  EXPECT_FALSE(box.exists("C:\\CONFIG.NST"));
  EXPECT_TRUE(box.sample_objects().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, AbortedRun,
    ::testing::Values(
        Case{"DirectoryTakenByAFileRemoveYes", "file", "Could not create directory EXTRAS.", true},
        Case{"DirectoryTakenByAFileRemoveNo", "file", "Could not create directory EXTRAS.", false},
        Case{"ReadOnlyFileRemoveYes", "readonly",
             "Could not delete file or directory: \"README.TXT\" Access denied.", true},
        Case{"ReadOnlyFileRemoveNo", "readonly",
             "Could not delete file or directory: \"README.TXT\" Access denied.", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pmsfx::e2e
