// Entry names as a hostile packager writes them: every name that climbs out of the
// destination, has an empty component or breaks a log line is a damaged archive (the run
// fails, nothing of that entry is written anywhere), and every name form the installer
// takes is logged as the full path it was written to, so the removal deletes exactly that.
#include "hostile_installer.h"

namespace pmsfx::test {
namespace {

struct NameCase {
  const char* label;
  std::vector<ArchiveEntry> entries;
  std::string setup;                         // REXX run before the run starts
  std::map<std::string, std::string> added;  // to the drives tree besides C:\APPS\PROD
  std::vector<std::string> logged;           // log lines after the destination's (files: with CRCs)
  int exit_code;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

const std::vector<std::string> kDamaged = {"<Removed>", "<End>"};

std::vector<NameCase> name_cases() {
  const std::string evil = "EVIL";
  return {
      // Damaged: nothing of the entry lands anywhere; the run fails (exit 1) and the removal
      // takes back what was copied before.
      {"climbs_to_config_sys", {{"..\\..\\..\\CONFIG.SYS", evil}}, "", {}, kDamaged, 1},
      {"climbs_to_the_install_log",
       {{"..\\..\\OS2\\INSTALL\\DODODI.LOG", evil}},
       "",
       {},
       kDamaged,
       1},
      {"climbs_one_up", {{"..\\X", evil}}, "", {}, kDamaged, 1},
      {"climbs_from_a_folder", {{"bin\\..\\..\\..\\X", evil}}, "", {}, kDamaged, 1},
      {"climbs_with_slashes", {{"A/../../X", evil}}, "", {}, kDamaged, 1},
      {"climbs_from_a_root", {{"\\..\\X", evil}}, "", {}, kDamaged, 1},
      {"climbs_from_a_drive", {{"D:\\..\\X", evil}}, "", {}, kDamaged, 1},
      {"climbs_below_a_drive", {{"D:..\\X", evil}}, "", {}, kDamaged, 1},
      {"empty_component", {{"A\\\\X", evil}}, "", {}, kDamaged, 1},
      {"trailing_separator", {{"A\\", evil}}, "", {}, kDamaged, 1},
      {"climbs_after_userdir", {{"USERDIR..\\X", evil}}, "", {}, kDamaged, 1},
      {"line_break_forges_a_log_line",
       {{"X.TXT\r\n<FileInst>,C:\\CONFIG.SYS", evil}},
       "",
       {},
       kDamaged,
       1},
      {"other_control_character", {{std::string("X\x1b.TXT"), evil}}, "", {}, kDamaged, 1},
      {"good_entries_before_are_removed",
       {{"GOOD.TXT", "good"}, {"..\\X", evil}, {"LATER.TXT", "later"}},
       "",
       {},
       {"<FileInst>,C:\\APPS\\PROD\\GOOD.TXT", file_crc_line("good"), "<Removed>", "<End>"},
       1},
      // The removal deletes the file a leading backslash put on the drive's root, because
      // the log names it where it is.
      {"root_file_removed_after_a_failure",
       {{"\\ROOT.TXT", "r"}, {"USERDIR\\U.INI", "u"}, {"..\\X", evil}},
       "",
       {},
       {"<FileInst>,C:\\ROOT.TXT", file_crc_line("r"), "<FileInst>,C:\\U.INI", file_crc_line("u"),
        "<Removed>", "<End>"},
       1},
      // Sound names: each form logged as the full path written.
      {"relative",
       {{"BIN\\A.EXE", "a"}},
       "",
       {{"C/APPS/PROD/BIN/", ""}, {"C/APPS/PROD/BIN/A.EXE", "a"}},
       {"<NewDir>,C:\\APPS\\PROD\\BIN", "<FileInst>,C:\\APPS\\PROD\\BIN\\A.EXE",
        file_crc_line("a")},
       0},
      {"dot_components_are_left_out",
       {{"A\\.\\B.TXT", "b"}},
       "",
       {{"C/APPS/PROD/A/", ""}, {"C/APPS/PROD/A/B.TXT", "b"}},
       {"<NewDir>,C:\\APPS\\PROD\\A", "<FileInst>,C:\\APPS\\PROD\\A\\B.TXT", file_crc_line("b")},
       0},
      {"leading_backslash",
       {{"\\ROOT.TXT", "r"}},
       "",
       {{"C/ROOT.TXT", "r"}},
       {"<FileInst>,C:\\ROOT.TXT", file_crc_line("r")},
       0},
      {"drive_letter",
       {{"D:\\DATA\\D.TXT", "d"}},
       "",
       {{"D/DATA/", ""}, {"D/DATA/D.TXT", "d"}},
       {"<NewDir>,D:\\DATA", "<FileInst>,D:\\DATA\\D.TXT", file_crc_line("d")},
       0},
      {"drive_letter_without_backslash",
       {{"D:REL.TXT", "r"}},
       "",
       {{"D/REL.TXT", "r"}},
       {"<FileInst>,D:\\REL.TXT", file_crc_line("r")},
       0},
      {"userdir",
       {{"USERDIR\\CFG\\U.INI", "u"}},
       "call inst_setdir 'D:\\HOME'",
       {{"D/HOME/", ""}, {"D/HOME/CFG/", ""}, {"D/HOME/CFG/U.INI", "u"}},
       {"<NewDir>,D:\\HOME", "<NewDir>,D:\\HOME\\CFG", "<FileInst>,D:\\HOME\\CFG\\U.INI",
        file_crc_line("u")},
       0},
      {"userdir_at_a_drive_root",
       {{"USERDIR\\U.INI", "u"}},
       "call inst_setdir 'D:\\'",
       {{"D/U.INI", "u"}},
       {"<FileInst>,D:\\U.INI", file_crc_line("u")},
       0},
      {"userdir_without_a_user_path",
       {{"USERDIR\\U.INI", "u"}},
       "",
       {{"C/U.INI", "u"}},
       {"<FileInst>,C:\\U.INI", file_crc_line("u")},
       0},
      // The builder writes a folder entry for USERDIR itself: with an empty or root user path
      // it names a folder that is there already, so it is passed over, not taken as damage.
      {"userdir_folder",
       {{"USERDIR", "", true}, {"USERDIR\\U.INI", "u"}},
       "call inst_setdir 'D:\\HOME'",
       {{"D/HOME/", ""}, {"D/HOME/U.INI", "u"}},
       {"<NewDir>,D:\\HOME", "<FileInst>,D:\\HOME\\U.INI", file_crc_line("u")},
       0},
      {"userdir_folder_at_a_drive_root",
       {{"USERDIR", "", true}, {"USERDIR\\U.INI", "u"}},
       "call inst_setdir 'D:\\'",
       {{"D/U.INI", "u"}},
       {"<FileInst>,D:\\U.INI", file_crc_line("u")},
       0},
      {"userdir_folder_without_a_user_path",
       {{"USERDIR", "", true}, {"USERDIR\\U.INI", "u"}},
       "",
       {{"C/U.INI", "u"}},
       {"<FileInst>,C:\\U.INI", file_crc_line("u")},
       0},
  };
}

class HostileNames : public HostileRun, public ::testing::WithParamInterface<NameCase> {};

TEST_P(HostileNames, DamageFailsTheRunAndEveryWrittenPathIsLogged) {
  const NameCase& c = GetParam();
  header_.config_line_list = "1,REM HOSTILE,";
  write_installer(c.setup, ace_archive(c.entries, 0));
  RunResult r = run();
  EXPECT_EQ(r.code, c.exit_code) << r.err;
  expect_nothing_lost();

  expect_traces(c.exit_code, c.added, c.logged, "REM HOSTILE");
  if (c.exit_code != 0) {
    EXPECT_NE(r.err.find("Error unpacking files, Installer may be corrupt!"), std::string::npos)
        << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Names, HostileNames, ::testing::ValuesIn(name_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pmsfx::test
