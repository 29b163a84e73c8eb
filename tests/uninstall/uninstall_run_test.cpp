// Carrying out an uninstall plan on emulated drives: unchanged files go, a changed one only
// on Yes or All (Cancel stops everything after it), folders go when empty, desktop objects
// go unless they replaced one, hold someone else's or were taken over, and CONFIG.SYS gets
// back its lines, its previous text kept as the backup.
#include "uninstall/uninstall_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "install/destination.h"
#include "platform/wps/wps.h"
#include "support/drives.h"
#include "support/host_files.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace pmsfx::test {
namespace {

namespace fs = std::filesystem;

// The two texts differ in what the installation did: BIN was added to LIBPATH and a RUN line was
// appended. An uninstall must turn the second text into the first, byte for byte.
const std::string kConfigBefore = "LIBPATH=.;C:\\OS2\\DLL;\r\nSET PATH=C:\\OS2\r\n";
const std::string kConfigInstalled =
    "LIBPATH=.;C:\\OS2\\DLL;C:\\APP\\BIN;\r\nSET PATH=C:\\OS2\r\nRUN=C:\\APP\\BIN\\D.EXE\r\n";

class UninstallRun : public ::testing::Test {
 protected:
  // Builds by hand both the installed state on disk and the plan that a log would give, so these
  // tests depend on neither the installer nor the log parser.
  void SetUp() override {
    fs::create_directories(c() / "OS2" / "INSTALL");
    fs::create_directories(dir_.path() / "d");
    ASSERT_NO_FATAL_FAILURE(map_drives(c(), dir_.path() / "d"));
    for (const char* name : {"A.EXE", "B.DLL", "C.INI", "D.EXE"}) add_file(name);
    write_file(c() / "CONFIG.SYS", kConfigInstalled);
    // Deepest first: APP is empty, and can go, only after BIN has gone.
    plan_.folders = {"C:\\APP\\BIN", "C:\\APP"};
    // True marks a line that the installation added and that has to go, false one that it took out
    // and that comes back. In this order RUN is dropped, the old LIBPATH returns, and the extended
    // one is removed.
    plan_.config_changes = {{true, "C:\\CONFIG.SYS", "RUN=C:\\APP\\BIN\\D.EXE"},
                            {false, "C:\\CONFIG.SYS", "LIBPATH=.;C:\\OS2\\DLL;"},
                            {true, "C:\\CONFIG.SYS", "LIBPATH=.;C:\\OS2\\DLL;C:\\APP\\BIN;"}};
  }
  // The drive map belongs to the process and not to the fixture, so it would otherwise still point
  // into this test's folder when the next test starts.
  void TearDown() override { cp_reset(); }

  fs::path c() const { return dir_.path() / "c"; }
  fs::path bin() const { return c() / "APP" / "BIN"; }

  // A file as installed, with what the log recorded of it.
  void add_file(const std::string& name) {
    // The name is part of the content, so no two files share the same bytes.
    write_file(bin() / name, "installed " + name);
    FileRemoval file{"C:\\APP\\BIN\\" + name, true};
    // CRC and size are taken from the file just written and stored in the entry. A test that
    // writes the file again afterwards thereby makes it a changed one.
    ASSERT_TRUE(file_crc(file.path.c_str(), file.crc, file.size));
    plan_.files.push_back(file);
  }

  UninstallReport run() {
    UninstallSteps steps;
    // The path is recorded first, so the number of questions so far, less one, is the index of the
    // answer: the second question takes answers_[1]. at() throws if a test supplied too few, so an
    // unexpected question fails the test.
    steps.ask_changed = [this](const std::string& path) {
      asked_.push_back(path);
      return answers_.at(asked_.size() - 1);
    };
    // Only the counts are kept, as text such as "1/4".
    steps.progress = [this](const std::string&, std::size_t done, std::size_t total) {
      progress_.push_back(std::to_string(done) + "/" + std::to_string(total));
    };
    return carry_out_uninstall(plan_, "C:\\CONFIG.SYS", "C:\\CONFIG.NST", steps);
  }

  TempDir dir_{"pmsfx-uninstall-run"};
  RecordingSink messages_;
  UninstallPlan plan_;
  std::vector<int> answers_;
  std::vector<std::string> asked_;
  std::vector<std::string> progress_;
};

TEST_F(UninstallRun, UnchangedInstallationGoesWhole) {
  UninstallReport report = run();
  EXPECT_TRUE(report.complete());
  EXPECT_EQ(report.files_removed.size(), 4u);
  EXPECT_TRUE(asked_.empty());
  // The total is 4, the number of files; the two folders and three CONFIG.SYS changes in the plan
  // are not counted as progress.
  EXPECT_EQ(progress_, (std::vector<std::string>{"1/4", "2/4", "3/4", "4/4"}));
  EXPECT_FALSE(fs::exists(c() / "APP"));
  EXPECT_EQ(read_file(c() / "CONFIG.SYS"), kConfigBefore);
  // The backup holds the text from just before the uninstall, not the one from before the
  // installation.
  EXPECT_EQ(read_file(c() / "CONFIG.NST"), kConfigInstalled);
  EXPECT_TRUE(messages_.texts().empty());
}

struct AnswerCase {
  const char* name;
  // May be shorter than the number of changed files: after All or Cancel no further question is
  // expected, and a surplus one would throw in ask_changed.
  std::vector<int> answers;            // to B.DLL, then C.INI (both changed)
  std::vector<std::string> remaining;  // files left in BIN
  std::size_t questions;
  bool cancelled;
};

class ChangedFiles : public UninstallRun, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ChangedFiles, AskedAboutEach) {
  const AnswerCase& answer = GetParam();
  // Written after SetUp recorded CRC and size, so these two no longer match the plan while A.EXE
  // and D.EXE still do.
  write_file(bin() / "B.DLL", "the user's own B");
  write_file(bin() / "C.INI", "the user's own C");
  answers_ = answer.answers;
  UninstallReport report = run();
  EXPECT_EQ(asked_.size(), answer.questions);
  // A.EXE comes first in the plan but is unchanged, so the first question has to be about B.DLL.
  EXPECT_EQ(asked_.front(), "C:\\APP\\BIN\\B.DLL");
  EXPECT_EQ(report.cancelled, answer.cancelled);
  // Collected in the same order as the names in the cases, so the two lists can be compared
  // directly.
  std::vector<std::string> remaining;
  for (const char* name : {"A.EXE", "B.DLL", "C.INI", "D.EXE"})
    if (fs::exists(bin() / name)) remaining.push_back(name);
  EXPECT_EQ(remaining, answer.remaining);
  // A kept file keeps its folder; Cancel leaves CONFIG.SYS too.
  EXPECT_EQ(fs::exists(bin()), !remaining.empty());
  // Cancel comes before the CONFIG.SYS step and so leaves the installed text; a plain No keeps a
  // file but still lets the lines be undone.
  EXPECT_EQ(read_file(c() / "CONFIG.SYS"), answer.cancelled ? kConfigInstalled : kConfigBefore);
  if (!answer.cancelled) {
    EXPECT_EQ(report.folders_kept.empty(), remaining.empty());
  }
}

// In the Cancel case A.EXE has already gone when the question about B.DLL comes, and D.EXE stays
// although it is unchanged, because it follows the cancelled file. In NoYes and NoNo, D.EXE still
// goes: No concerns one file. All answers for C.INI too, hence one question.
INSTANTIATE_TEST_SUITE_P(
    Answers, ChangedFiles,
    ::testing::Values(AnswerCase{"YesYes", {kConfirmYes, kConfirmYes}, {}, 2, false},
                      AnswerCase{"NoYes", {kConfirmNo, kConfirmYes}, {"B.DLL"}, 2, false},
                      AnswerCase{"NoNo", {kConfirmNo, kConfirmNo}, {"B.DLL", "C.INI"}, 2, false},
                      AnswerCase{"All", {kConfirmAll}, {}, 1, false},
                      AnswerCase{"Cancel", {kConfirmCancel}, {"B.DLL", "C.INI", "D.EXE"}, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A file whose content the log does not tell is asked about, a file gone or turned into a
// folder is passed over, and one that cannot be deleted is named.
TEST_F(UninstallRun, UnknownGoneAndUndeletableFiles) {
  // The recorded CRC still fits the file, but with known off it may not be relied on, so the user
  // is asked as if the file had changed.
  plan_.files[0].known = false;  // A.EXE
  fs::remove(bin() / "B.DLL");
  fs::remove(bin() / "C.INI");
  fs::create_directories(bin() / "C.INI");
  // On a POSIX host a file's own write bit does not stop its deletion, so the refusal has to come
  // from the code under test, which treats such a file as read-only.
  fs::permissions(bin() / "D.EXE", fs::perms::owner_write, fs::perm_options::remove);
  answers_ = {kConfirmYes};
  UninstallReport report = run();
  EXPECT_EQ(asked_, std::vector<std::string>{"C:\\APP\\BIN\\A.EXE"});
  // B.DLL and C.INI appear in neither list: what was gone before the run is neither a removal nor
  // a failure.
  EXPECT_EQ(report.files_removed, std::vector<std::string>{"C:\\APP\\BIN\\A.EXE"});
  EXPECT_EQ(report.not_removed, std::vector<std::string>{"C:\\APP\\BIN\\D.EXE"});
  EXPECT_FALSE(report.complete());
  EXPECT_TRUE(fs::is_directory(bin() / "C.INI"));
  // BIN still holds D.EXE and the folder C.INI, and APP still holds BIN, so both stay and are
  // reported in the order of the plan.
  EXPECT_EQ(report.folders_kept, (std::vector<std::string>{"C:\\APP\\BIN", "C:\\APP"}));
  fs::permissions(bin() / "D.EXE", fs::perms::owner_write, fs::perm_options::add);
}

DesktopObject logged_object(const char* class_name, const char* title, const char* location,
                            const char* id, bool replaced = false) {
  DesktopObject o;
  o.class_name = class_name;
  o.title = title;
  o.location = location;
  o.object_id = id;
  o.replaced_existing = replaced;
  return o;
}

// An object without an id is listed by its title, so it cannot go unnoticed if it is left behind.
std::vector<std::string> stored_ids() {
  std::vector<std::string> ids;
  for (const WpsObject& o : wps_objects())
    ids.push_back(o.object_id.empty() ? o.title : o.object_id);
  return ids;
}

TEST_F(UninstallRun, DesktopObjects) {
  ASSERT_NE(WinCreateObject("WPFolder", "App", "OBJECTID=<APP_FOLDER>", "<WP_DESKTOP>", 1), 0u);
  ASSERT_NE(
      WinCreateObject("WPProgram", "App", "EXENAME=C:\\APP\\BIN\\A.EXE;OBJECTID=<APP_PROGRAM>",
                      "<APP_FOLDER>", 1),
      0u);
  // With no OBJECTID there is no id to look it up by; the plan's entry gives class, title and
  // location instead, and the object must still be found and removed.
  ASSERT_NE(WinCreateObject("WPProgram", "No id", "EXENAME=C:\\APP\\BIN\\D.EXE", "<APP_FOLDER>", 1),
            0u);
  ASSERT_NE(WinCreateObject("WPFolder", "Old", "OBJECTID=<OLD_FOLDER>", "<WP_DESKTOP>", 1), 0u);
  // The log says a WPProgram got this id, but the store now has a WPFolder under it. The different
  // class shows that the object is no longer the installed one.
  ASSERT_NE(WinCreateObject("WPFolder", "Taken", "OBJECTID=<TAKEN>", "<WP_DESKTOP>", 1), 0u);
  // Created last first in the plan.
  plan_.objects = {logged_object("WPProgram", "Taken", "<WP_DESKTOP>", "<TAKEN>"),
                   logged_object("WPProgram", "No id", "<APP_FOLDER>", ""),
                   logged_object("WPProgram", "App", "<APP_FOLDER>", "<APP_PROGRAM>"),
                   logged_object("WPFolder", "App", "<WP_DESKTOP>", "<APP_FOLDER>")};
  // Kept in its own list so that it is reported and not destroyed: the object that it replaced
  // cannot be brought back by deleting it.
  plan_.replaced_objects = {logged_object("WPFolder", "Old", "<WP_DESKTOP>", "<OLD_FOLDER>", true)};
  UninstallReport report = run();
  // The folder <APP_FOLDER> can go because both objects inside it come earlier in the plan and are
  // gone by then.
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"<OLD_FOLDER>", "<TAKEN>"}));
  ASSERT_EQ(report.objects_kept.size(), 2u);
  EXPECT_EQ(report.objects_kept[0], "Old (<OLD_FOLDER>): it replaced an existing object");
  EXPECT_EQ(report.objects_kept[1], "Taken (<TAKEN>): another WPFolder object has its id now");
  // Objects that are kept for a reason do not make the uninstall incomplete, unlike a file that
  // could not be deleted.
  EXPECT_TRUE(report.complete());
}

TEST_F(UninstallRun, FolderObjectHoldingTheUsersObjectStays) {
  ASSERT_NE(WinCreateObject("WPFolder", "App", "OBJECTID=<APP_FOLDER>", "<WP_DESKTOP>", 1), 0u);
  ASSERT_NE(WinCreateObject("WPUrl", "Mine", "OBJECTID=<MINE>;URL=x;", "<APP_FOLDER>", 1), 0u);
  plan_.objects = {logged_object("WPFolder", "App", "<WP_DESKTOP>", "<APP_FOLDER>")};
  UninstallReport report = run();
  // Destroying the folder would take the user's object with it or leave it without a place, so
  // both must remain.
  EXPECT_EQ(stored_ids(), (std::vector<std::string>{"<APP_FOLDER>", "<MINE>"}));
  EXPECT_EQ(report.objects_kept,
            std::vector<std::string>{"App (<APP_FOLDER>): the folder holds other objects"});
}

// A CONFIG.SYS the user made read-only is left as it is, and the uninstall is not complete.
TEST_F(UninstallRun, ReadOnlyConfigSys) {
  fs::permissions(c() / "CONFIG.SYS", fs::perms::owner_write, fs::perm_options::remove);
  UninstallReport report = run();
  EXPECT_TRUE(report.config_failed);
  EXPECT_FALSE(report.complete());
  EXPECT_EQ(read_file(c() / "CONFIG.SYS"), kConfigInstalled);
  // No backup appears when CONFIG.SYS was not changed; one here would suggest an edit that never
  // took place.
  EXPECT_FALSE(fs::exists(c() / "CONFIG.NST"));
  fs::permissions(c() / "CONFIG.SYS", fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
}  // namespace pmsfx::test
