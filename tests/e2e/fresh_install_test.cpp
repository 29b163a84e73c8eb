// A fresh install of every package: the files with their bytes and time stamps, the exact
// install log section, CONFIG.SYS and its backup, the desktop objects, a clean TEMP.
#include "e2e_support.h"

namespace pmsfx::e2e {
namespace {

// "<FileCRC>" of a sample file (below examples/sample/files).
std::string crc_of(const std::string& source) {
  return test::file_crc_line(read_file(sample_dir() / "files" / source));
}

// The section of a fresh install; before kFilesEnd, the lines of its files.
constexpr std::size_t kFilesEnd = 25;
std::vector<std::string> fresh_log() {
  return {
      "[Sample]",
      "<Version>,1.0",
      "<Start>",
      "<InstallPath>,C:\\APPS\\SAMPLE",
      "<NewDir>,C:\\APPS",
      "<NewDir>,C:\\APPS\\SAMPLE",
      "<NewDir>,C:\\APPS\\SAMPLE\\BIN",
      "<FileInst>,C:\\APPS\\SAMPLE\\BIN\\SAMPLE.DLL",
      crc_of("program/BIN/SAMPLE.DLL"),
      "<FileInst>,C:\\APPS\\SAMPLE\\BIN\\SAMPLE.EXE",
      crc_of("program/BIN/SAMPLE.EXE"),
      "<FileInst>,C:\\APPS\\SAMPLE\\BIN\\SAMPLED.EXE",
      crc_of("program/BIN/SAMPLED.EXE"),
      "<FileInst>,C:\\APPS\\SAMPLE\\SAMPLE.INI",
      crc_of("program/SAMPLE.INI"),
      "<NewDir>,C:\\APPS\\SAMPLE",  // the USERDIR directory entry: user_path, which exists
      "<FileInst>,C:\\APPS\\SAMPLE\\SAMPLE.USR",
      crc_of("program/USERDIR/SAMPLE.USR"),
      "<FileInst>,C:\\APPS\\SAMPLE\\MANUAL.TXT",
      crc_of("docs/MANUAL.TXT"),
      "<FileInst>,C:\\APPS\\SAMPLE\\README.TXT",
      crc_of("docs/README.TXT"),
      "<NewDir>,C:\\APPS\\SAMPLE\\EXTRAS",
      "<FileInst>,C:\\APPS\\SAMPLE\\EXTRAS\\TIPS.TXT",
      crc_of("extras/EXTRAS/TIPS.TXT"),
      "<WPSFolderAdd>,Sample,,<WP_DESKTOP>,<SAMPLE_FOLDER>,",
      "<WPSProgramAdd>,Sample,C:\\APPS\\SAMPLE\\BIN\\SAMPLE.EXE,,<SAMPLE_FOLDER>,<SAMPLE_PROGRAM>,"
      "STARTUPDIR=C:\\APPS\\SAMPLE",
      "<WPSShadowAdd>,Read me,C:\\APPS\\SAMPLE\\README.TXT,<SAMPLE_FOLDER>,<SAMPLE_README>",
      "<WPSObjectAdd>,Sample on the "
      "web,WPUrl,<SAMPLE_FOLDER>,<SAMPLE_URL>,URL=http://www.example.com/sample/;",
      "<CFAddLine>,C:\\CONFIG.SYS,RUN=C:\\APPS\\SAMPLE\\BIN\\SAMPLED.EXE",
      "<CFAddLine>,C:\\CONFIG.SYS,SET SAMPLEDIR=C:\\APPS\\SAMPLE",
      "<CFRemLine>,C:\\CONFIG.SYS,LIBPATH=.;C:\\OS2\\DLL;",
      "<CFAddLine>,C:\\CONFIG.SYS,LIBPATH=.;C:\\OS2\\DLL;C:\\APPS\\SAMPLE\\BIN;",
      "<Completed>",
  };
}

const std::string kChangedConfigSys =
    "IFS=C:\\OS2\\HPFS.IFS /CACHE:2048\r\n"
    "LIBPATH=.;C:\\OS2\\DLL;C:\\APPS\\SAMPLE\\BIN;\r\n"
    "SET PATH=C:\\OS2;C:\\OS2\\SYSTEM\r\n"
    "SET TMP=C:\\TEMP\r\n"
    "PROTSHELL=C:\\OS2\\PMSHELL.EXE\r\n"
    "RUN=C:\\APPS\\SAMPLE\\BIN\\SAMPLED.EXE\r\n"
    "SET SAMPLEDIR=C:\\APPS\\SAMPLE\r\n";

TEST(FreshInstall, TheUnattendedResponseFileInstallsEverything) {
  Sandbox box;
  RunResult r = box.run(read_file(sample_dir() / "unattended.rsp"));
  ASSERT_EQ(r.code, 0) << r.err;

  for (const SampleFile& f : sample_files()) {
    SCOPED_TRACE(f.installed);
    const std::string path = "C:\\APPS\\SAMPLE\\" + f.installed;
    ASSERT_TRUE(box.exists(path));
    EXPECT_EQ(box.read(path), read_file(sample_dir() / "files" / f.source));
    // DOS time stamps keep even seconds.
    EXPECT_LE(std::abs(mtime_of(box.host(path)) - mtime_of(sample_dir() / "files" / f.source)), 2);
  }
  EXPECT_FALSE(box.exists("C:\\APPS\\SAMPLE\\USERDIR"))
      << "USERDIR stands for the chosen directory";

  auto sections = box.log_sections();
  ASSERT_EQ(sections.size(), 1u) << box.log();
  EXPECT_EQ(sections[0], fresh_log());
  EXPECT_EQ(box.log().substr(box.log().size() - 2), "\r\n");

  EXPECT_EQ(box.read("C:\\CONFIG.SYS"), kChangedConfigSys);
  EXPECT_EQ(box.read("C:\\CONFIG.NST"), kConfigSys);
  EXPECT_EQ(box.sample_objects(), expected_objects("C:\\APPS\\SAMPLE", {1, 2, 3}));

  // Pages and the licence were taken out of the payload into TEMP and deleted again. (The
  // viewer's copy of README.TXT may still be there: Finish can end the program while the
  // viewer is still loading it.)
  for (const auto& e : fs::directory_iterator(box.host("C:\\TEMP")))
    EXPECT_EQ(e.path().filename(), "README.TXT") << "left in TEMP: " << e.path();
}

TEST(FreshInstall, NoToBothEndQuestionsLeavesDesktopAndConfigSysAlone) {
  Sandbox box;
  Wizard w;
  w.desktop = "no";
  w.config = "no";
  RunResult r = box.run(response_for(w));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(box.exists("C:\\APPS\\SAMPLE\\BIN\\SAMPLE.EXE"));
  EXPECT_EQ(box.read("C:\\CONFIG.SYS"), kConfigSys);
  EXPECT_FALSE(box.exists("C:\\CONFIG.NST"));
  EXPECT_TRUE(box.sample_objects().empty());
  auto sections = box.log_sections();
  ASSERT_EQ(sections.size(), 1u);
  const std::vector<std::string> fresh = fresh_log();
  std::vector<std::string> files_only(fresh.begin(), fresh.begin() + kFilesEnd);
  files_only.push_back("<Completed>");
  EXPECT_EQ(sections[0], files_only);
}

// The installing page while the desktop question waits: the run wrote the status line (the
// page's text with id 358, inside its boxes) for the last package and moved the slider to
// the end. A question without an answer shows what is on screen and ends with code 4.
TEST(FreshInstall, StatusLineAndSliderShowTheLastPackage) {
  Sandbox box;
  Wizard w;
  w.desktop = "";
  RunResult r = box.run(response_for(w));
  EXPECT_EQ(r.code, 4) << r.err;
  EXPECT_NE(
      r.err.find("id=358 \"Copying Files for Extras 3/3, Press \"Exit Installation\" to Abort.\""),
      std::string::npos)
      << r.err;
  std::size_t arm = r.err.find("arm=");
  ASSERT_NE(arm, std::string::npos) << r.err;
  int position = 0, length = 0;
  ASSERT_EQ(std::sscanf(r.err.c_str() + arm, "arm=%d/%d", &position, &length), 2);
  EXPECT_EQ(position, length - 1) << "files_done / package_file_count x length, minus one pixel";
  EXPECT_NE(r.err.find("id=258 \"Exit Installation\""), std::string::npos);
}

TEST(FreshInstall, ScreenshotsOfEveryPageAreWritten) {
  Sandbox box;
  fs::path shots = box.root() / "shots";
  RunResult r =
      box.run(read_file(sample_dir() / "unattended.rsp"), {"--screenshots", shots.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  if (!fs::exists(shots))
    GTEST_SKIP() << "--screenshots is accepted but writes no pictures yet (PNG output of the pages "
                    "comes with the painting work)";
  int pngs = 0, viewers = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(shots, ec)) {
    if (e.path().extension() != ".png") continue;
    ++pngs;
    if (e.path().filename().string().find("-viewer-") != std::string::npos) ++viewers;
    EXPECT_EQ(read_file(e.path()).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << e.path();
  }
  // Seven pages, the package dialog, the questions and the viewer at least.
  EXPECT_GE(pngs, 9);
  // "View Read me" pictures the viewer with its text once it is loaded.
  EXPECT_GE(viewers, 1);
}

}  // namespace
}  // namespace pmsfx::e2e
