// The drive sandbox: whatever an archive's entry names, the user path, links planted in the
// destination or the temporary-directory variables say, an installation reads and writes
// only inside the mapped drive folders, and a file that cannot be created there gets the
// installer's own message and ends the run as failed.
#include <cstdlib>
#include <functional>

#include "install/config_sys.h"
#include "install/destination.h"
#include "install/installer_engine.h"
#include "reliability_support.h"

namespace pmsfx::test {
namespace {

// The folders a planting step may use.
struct Places {
  fs::path c, d, outside;
};

struct SandboxCase {
  const char* label;
  std::vector<ArchiveEntry> entries;
  const char* user_path;
  std::function<void(const Places&)> plant;
  std::vector<std::string> messages;  // in order
  std::vector<std::string> logged;    // the <FileInst> lines
  std::vector<std::string> created;   // files under the drive folders, "c/APP/X"
  bool failed;                        // the run ends as failed
};

std::ostream& operator<<(std::ostream& out, const SandboxCase& c) { return out << c.label; }

// A name no test run leaves anywhere but inside a drive folder.
constexpr char kEscape[] = "PMSFX-ESCAPE-TEST.TXT";

const SandboxCase kCases[] = {
    // A name that climbs is a damaged archive: nothing of it is written anywhere, and the
    // run ends as failed ("Error unpacking files, Installer may be corrupt!").
    {"dot_dot_stops_at_the_drive_root",
     {{std::string("..\\..\\..\\..\\..\\..\\..\\..\\") + kEscape, "up"}},
     "C:\\APP\\USER",
     nullptr,
     {},
     {},
     {},
     true},
    {"dot_dot_inside_a_folder",
     {{std::string("SUB\\..\\..\\..\\..\\..\\") + kEscape, "up"}},
     "C:\\APP\\USER",
     nullptr,
     {},
     {},
     {},
     true},
    {"dot_dot_after_a_drive",
     {{std::string("D:\\..\\..\\..\\") + kEscape, "up"}},
     "C:\\APP\\USER",
     nullptr,
     {},
     {},
     {},
     true},
    // A user path that is not a plain absolute path cannot be checked: nothing is written
    // below it.
    {"dot_dot_in_the_user_path",
     {{std::string("USERDIR\\") + kEscape, "up"}},
     "D:\\..\\..\\..",
     nullptr,
     {"Error while creating directory \"D:\\..\\..\\..\"."},
     {},
     {},
     true},
    {"user_path_on_an_unmapped_drive",
     {{"USERDIR\\CFG\\U.INI", "[user]"}, {"LATER.TXT", "never"}},
     "Q:\\HOME",
     nullptr,
     {"Error while creating directory \"Q:\\HOME\"."},
     {},
     {},
     true},
    {"user_path_at_an_unmapped_drive_root",
     {{"USERDIR\\U.INI", "[user]"}},
     "Q:",
     nullptr,
     {"Error while creating directory \"Q:\"."},
     {},
     {},
     true},
    {"link_to_an_outside_folder",
     {{"LINK\\EVIL.TXT", "evil"}},
     "C:\\APP\\USER",
     [](const Places& p) {
       fs::create_directory_symlink(p.outside / "folder", p.c / "APP" / "LINK");
     },
     {"Error while creating directory \"LINK\"."},
     {},
     {},
     true},
    {"link_to_an_outside_file",
     {{"F.TXT", "evil"}},
     "C:\\APP\\USER",
     [](const Places& p) { fs::create_symlink(p.outside / "secret.txt", p.c / "APP" / "F.TXT"); },
     {"Could not create destination file \"F.TXT\"."},
     {},
     {},
     true},
    {"link_to_a_missing_outside_file",
     {{"NEW.TXT", "evil"}},
     "C:\\APP\\USER",
     [](const Places& p) { fs::create_symlink(p.outside / "new.txt", p.c / "APP" / "NEW.TXT"); },
     {"Could not create destination file \"NEW.TXT\"."},
     {},
     {},
     true},
    {"directory_entry_on_a_link",
     {{"LINKDIR", "", true}, {"LINKDIR\\X.TXT", "evil"}},
     "C:\\APP\\USER",
     [](const Places& p) {
       fs::create_directory_symlink(p.outside / "folder", p.c / "APP" / "LINKDIR");
     },
     {"Could not create directory LINKDIR."},
     {},
     {},
     true},
    {"user_path_through_a_link",
     {{"USERDIR\\U.INI", "[user]"}},
     "D:\\HOME",
     [](const Places& p) { fs::create_directory_symlink(p.outside / "folder", p.d / "HOME"); },
     {"Error while creating directory \"D:\\HOME\"."},
     {},
     {},
     true},
};

class Sandbox : public DriveSandbox, public ::testing::WithParamInterface<SandboxCase> {};

TEST_P(Sandbox, WritesOnlyInsideTheDrives) {
  const SandboxCase& c = GetParam();
  if (c.plant) c.plant({drive_c(), drive_d(), outside()});
  before_ = outside_state();
  set_path(current_installation().user_path, c.user_path);
  open_installer({{"page1.cmd", "say 'x'"}}, c.entries);
  ASSERT_TRUE(install_log_open(current_installation().install_log_path));
  write_log_head("Sample", "1.0");
  ASSERT_EQ(DosSetCurrentDir("C:\\APP"), NO_ERROR);
  register_destination_handler();
  locate_package(1);
  reset_engine();
  extract_package(nullptr);
  install_log_close();

  EXPECT_EQ(messages_.texts(), c.messages);
  EXPECT_EQ(logged_files(), c.logged);
  for (const std::string& file : c.created) EXPECT_TRUE(fs::exists(drives() / file)) << file;
  EXPECT_EQ(current_installation().state == 2, c.failed);
  EXPECT_EQ(current_installation().abort_reason, c.failed ? 1 : 0);
  for (fs::path up = root_; !up.empty(); up = up.parent_path()) {
    EXPECT_FALSE(fs::exists(up / kEscape)) << up;
    if (up == up.root_path()) break;
  }
  EXPECT_EQ(read_file(outside() / "secret.txt"), "the user's own file");
}

INSTANTIATE_TEST_SUITE_P(Names, Sandbox, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A folder the installer has already looked at, swapped for a link to the outside before
// the files are written: the link is noticed, nothing lands outside.
TEST_F(DriveSandbox, FolderSwappedForALinkAfterItWasSeen) {
  fs::create_directories(drive_c() / "APP" / "SUB");
  FILESTATUS3 info;
  ASSERT_EQ(DosQueryPathInfo("C:\\APP\\SUB", FIL_STANDARD, &info, sizeof info), NO_ERROR);
  DosQueryPathInfo("C:\\APP\\SUB\\X.TXT", FIL_STANDARD, &info, sizeof info);
  fs::remove(drive_c() / "APP" / "SUB");
  fs::create_directory_symlink(outside() / "folder", drive_c() / "APP" / "SUB");
  before_ = outside_state();
  open_installer({{"page1.cmd", "say 'x'"}}, {{"SUB\\X.TXT", "evil"}});
  ASSERT_EQ(DosSetCurrentDir("C:\\APP"), NO_ERROR);
  register_destination_handler();
  locate_package(1);
  reset_engine();
  extract_package(nullptr);
  EXPECT_EQ(messages_.texts(), std::vector<std::string>{"Error while creating directory \"SUB\"."});
  EXPECT_EQ(current_installation().state, 2);
}

// The files the installer itself keeps on the boot drive, planted as links to the user's
// file outside: the log is not opened (the run cannot start), the removal reads nothing and
// CONFIG.SYS is neither read nor written through the link.
TEST_F(DriveSandbox, OwnFilesAreNotFollowedOutOfTheDrive) {
  fs::create_symlink(outside() / "secret.txt", log_file());
  fs::create_symlink(outside() / "secret.txt", drive_c() / "CONFIG.SYS");
  before_ = outside_state();
  payload_header.config_line_list = "1,DEVICE=C:\\APP\\X.SYS,";
  EXPECT_FALSE(install_log_open(current_installation().install_log_path));
  remove_installed_files();
  apply_config_changes();
  EXPECT_TRUE(fs::is_symlink(drive_c() / "CONFIG.SYS"));
  EXPECT_FALSE(fs::exists(drive_c() / "CONFIG.NST"));
}

// TMP (or TEMP) naming a place outside the drives: the page still lands inside them, in the
// directory that was current, and nothing outside is touched.
struct TempCase {
  const char* label;
  std::function<std::string(const Places&)> value;
};

std::ostream& operator<<(std::ostream& out, const TempCase& c) { return out << c.label; }

const TempCase kTempCases[] = {
    {"host_path", [](const Places& p) { return (p.outside / "folder").string(); }},
    {"unmapped_drive", [](const Places&) { return std::string("Q:\\TEMP"); }},
    {"dot_dot_to_the_host",
     [](const Places&) { return std::string("C:\\..\\..\\..\\..\\outside"); }},
    {"link_out_of_the_drive",
     [](const Places& p) {
       fs::create_directory_symlink(p.outside / "folder", p.c / "TLINK");
       return std::string("C:\\TLINK");
     }},
};

class TempOutside : public DriveSandbox, public ::testing::WithParamInterface<TempCase> {
 protected:
  void TearDown() override {
    unsetenv("TMP");
    DriveSandbox::TearDown();
  }
};

TEST_P(TempOutside, PageStaysInsideTheDrives) {
  std::string value = GetParam().value({drive_c(), drive_d(), outside()});
  before_ = outside_state();
  setenv("TMP", value.c_str(), 1);
  open_installer({{"page2.cmd", "say 'page two'"}}, {{"A.TXT", "a"}});
  ASSERT_EQ(DosSetCurrentDir("C:\\APP"), NO_ERROR);
  register_destination_handler();
  extract_to_temp("page2.cmd");

  EXPECT_EQ(messages_.texts(), std::vector<std::string>());
  std::vector<std::string> found;
  for (auto& entry : fs::recursive_directory_iterator(drives())) {
    if (entry.path().filename() == "page2.cmd")
      found.push_back(fs::relative(entry.path(), drives()));
  }
  EXPECT_EQ(found, std::vector<std::string>{"c/APP/page2.cmd"});
  EXPECT_EQ(read_file(drive_c() / "APP" / "page2.cmd"), "say 'page two'");
}

INSTANTIATE_TEST_SUITE_P(Variables, TempOutside, ::testing::ValuesIn(kTempCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pmsfx::test
