// Destinations a page may choose that cannot be entered, and user paths that cannot be
// used: the run creates, enters and checks them before anything is written, and fails with
// "Error while creating directory "%s"." (exit 1 after the removal question) instead of
// writing somewhere else, logging nothing under them and changing no CONFIG.SYS line.
#include <functional>

#include "hostile_installer.h"

namespace pmsfx::test {
namespace {

struct DestinationCase {
  const char* label;
  std::string setup;                                  // REXX that chooses the places
  std::function<void(const fs::path& drives)> plant;  // before the run; may be null
  std::map<std::string, std::string> added;           // to the drives tree
  std::vector<std::string> logged;                    // log lines after the head
  std::string message;                                // the error; empty: the run completes
};
void PrintTo(const DestinationCase& c, std::ostream* os) { *os << c.label; }

const std::vector<ArchiveEntry> kFiles = {
    {"A.TXT", "a"}, {"BIN\\B.DLL", "b"}, {"USERDIR\\U.INI", "u"}};

std::string choose(const std::string& destination, const std::string& user = "") {
  std::string rexx = "call inst_updateentry '" + destination + "'";
  if (!user.empty()) rexx += "\r\ncall inst_setdir '" + user + "'";
  return rexx;
}

std::vector<DestinationCase> destination_cases() {
  const std::string unusable = "Error while creating directory \"";
  return {
      {"unmapped_drive",
       choose("Q:\\APPS"),
       nullptr,
       {},
       {"<InstallPath>,Q:\\APPS"},
       unusable + "Q:\\APPS\"."},
      {"name_os2_refuses",
       choose("C:\\APPS\\BAD|NAME"),
       nullptr,
       {{"C/APPS/", ""}},
       {"<InstallPath>,C:\\APPS\\BAD|NAME", "<NewDir>,C:\\APPS"},
       unusable + "C:\\APPS\\BAD|NAME\"."},
      {"path_through_a_file",
       choose("C:\\CONFIG.SYS\\SUB"),
       nullptr,
       {},
       {"<InstallPath>,C:\\CONFIG.SYS\\SUB"},
       unusable + "C:\\CONFIG.SYS\\SUB\"."},
      {"relative_path",
       choose("APPS\\PROD"),
       nullptr,
       {},
       {"<InstallPath>,APPS\\PROD"},
       unusable + "APPS\\PROD\"."},
      {"climbing_path",
       choose("C:\\APPS\\..\\PROD"),
       nullptr,
       {},
       {"<InstallPath>,C:\\APPS\\..\\PROD"},
       unusable + "C:\\APPS\\..\\PROD\"."},
      {"parent_links_off_the_drive",
       choose("C:\\LINK\\PROD"),
       [](const fs::path& drives) {
         fs::create_directories(drives.parent_path() / "outside");
         fs::create_directory_symlink(drives.parent_path() / "outside", drives / "C" / "LINK");
       },
       {},
       {"<InstallPath>,C:\\LINK\\PROD"},
       unusable + "C:\\LINK\\PROD\"."},
      // The user path is checked before the first entry that uses it: what came before is
      // copied (and removed on Yes), nothing lands below it.
      {"user_path_through_a_file",
       choose("D:\\PROD", "C:\\CONFIG.SYS\\U"),
       nullptr,
       {{"D/PROD/", ""}, {"D/PROD/BIN/", ""}},
       {"<InstallPath>,D:\\PROD", "<NewDir>,D:\\PROD", "<FileInst>,D:\\PROD\\A.TXT",
        file_crc_line("a"), "<NewDir>,D:\\PROD\\BIN", "<FileInst>,D:\\PROD\\BIN\\B.DLL",
        file_crc_line("b")},
       unusable + "C:\\CONFIG.SYS\\U\"."},
      {"relative_user_path",
       choose("D:\\PROD", "HOME"),
       nullptr,
       {{"D/PROD/", ""}, {"D/PROD/BIN/", ""}},
       {"<InstallPath>,D:\\PROD", "<NewDir>,D:\\PROD", "<FileInst>,D:\\PROD\\A.TXT",
        file_crc_line("a"), "<NewDir>,D:\\PROD\\BIN", "<FileInst>,D:\\PROD\\BIN\\B.DLL",
        file_crc_line("b")},
       unusable + "HOME\"."},
      {"usable_places",
       choose("D:\\PROGRAMS\\PROD", "C:\\HOME\\USER"),
       nullptr,
       {{"D/PROGRAMS/", ""},
        {"D/PROGRAMS/PROD/", ""},
        {"D/PROGRAMS/PROD/A.TXT", "a"},
        {"D/PROGRAMS/PROD/BIN/", ""},
        {"D/PROGRAMS/PROD/BIN/B.DLL", "b"},
        {"C/HOME/", ""},
        {"C/HOME/USER/", ""},
        {"C/HOME/USER/U.INI", "u"},
        {"C/CONFIG.NST", kConfigSys}},
       {"<InstallPath>,D:\\PROGRAMS\\PROD", "<NewDir>,D:\\PROGRAMS", "<NewDir>,D:\\PROGRAMS\\PROD",
        "<FileInst>,D:\\PROGRAMS\\PROD\\A.TXT", file_crc_line("a"),
        "<NewDir>,D:\\PROGRAMS\\PROD\\BIN", "<FileInst>,D:\\PROGRAMS\\PROD\\BIN\\B.DLL",
        file_crc_line("b"), "<NewDir>,C:\\HOME", "<NewDir>,C:\\HOME\\USER",
        "<FileInst>,C:\\HOME\\USER\\U.INI", file_crc_line("u"),
        "<CFRemLine>,C:\\CONFIG.SYS,LIBPATH=.;C:\\OS2\\DLL;",
        "<CFAddLine>,C:\\CONFIG.SYS,LIBPATH=.;C:\\OS2\\DLL;D:\\PROGRAMS\\PROD\\BIN;",
        "<Completed>"},
       ""},
  };
}

class Destinations : public HostileRun, public ::testing::WithParamInterface<DestinationCase> {};

TEST_P(Destinations, FailBeforeAnythingIsWrittenThere) {
  const DestinationCase& c = GetParam();
  if (c.plant) c.plant(dir_ / "drives");
  const std::map<std::string, std::string> outside = tree_of(dir_.path() / "outside");
  header_.config_path_list = "1,LIBPATH,%INSTALLPATH%\\BIN,";
  write_installer(c.setup, ace_archive(kFiles, 0));
  RunResult r = run();
  expect_nothing_lost();
  EXPECT_EQ(added(), c.added);
  EXPECT_EQ(tree_of(dir_.path() / "outside"), outside);
  std::string log_text = kLogHead;
  for (const std::string& line : c.logged) log_text += line + "\r\n";
  if (c.message.empty()) {
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(config_sys(),
              "LIBPATH=.;C:\\OS2\\DLL;D:\\PROGRAMS\\PROD\\BIN;\r\nSET PATH=C:\\OS2\r\n");
  } else {
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Do you wish to delete the files that were already copied?"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(config_sys(), kConfigSys);
    log_text += "<Removed>\r\n<End>\r\n";
  }
  EXPECT_EQ(log(), log_text);
}

INSTANTIATE_TEST_SUITE_P(Places, Destinations, ::testing::ValuesIn(destination_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pmsfx::test
