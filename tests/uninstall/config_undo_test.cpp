// Undoing a section's CONFIG.SYS changes on the file as it stands at the uninstall: each row
// gives the file as the run found it, the change lines the run logged, the file as it is
// now (after the user or other products changed it, or not) and what the undo must leave.
#include "uninstall/config_undo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pmsfx {
namespace {

using Lines = std::vector<std::string>;

ConfigChange rem(const std::string& line) { return {false, "C:\\CONFIG.SYS", line}; }
ConfigChange add(const std::string& line) { return {true, "C:\\CONFIG.SYS", line}; }

// The sample's three records over a short CONFIG.SYS: the RUN line added, the SET added,
// the LIBPATH extended (logged in this order).
const Lines kBefore = {"IFS=C:\\OS2\\HPFS.IFS /CACHE:2048", "LIBPATH=.;C:\\OS2\\DLL;",
                       "SET PATH=C:\\OS2;C:\\OS2\\SYSTEM;", "DEVICE=C:\\OS2\\BOOT\\DOS.SYS"};
const std::vector<ConfigChange> kSampleChanges = {
    add("RUN=C:\\APPS\\SAMPLE\\BIN\\SAMPLED.EXE"),
    add("SET SAMPLEDIR=C:\\APPS\\SAMPLE"),
    rem("LIBPATH=.;C:\\OS2\\DLL;"),
    add("LIBPATH=.;C:\\OS2\\DLL;C:\\APPS\\SAMPLE\\BIN;"),
};
const Lines kInstalled = {
    "IFS=C:\\OS2\\HPFS.IFS /CACHE:2048",      "LIBPATH=.;C:\\OS2\\DLL;C:\\APPS\\SAMPLE\\BIN;",
    "SET PATH=C:\\OS2;C:\\OS2\\SYSTEM;",      "DEVICE=C:\\OS2\\BOOT\\DOS.SYS",
    "RUN=C:\\APPS\\SAMPLE\\BIN\\SAMPLED.EXE", "SET SAMPLEDIR=C:\\APPS\\SAMPLE"};

struct UndoCase {
  const char* name;
  std::vector<ConfigChange> changes;
  Lines now;
  Lines expected;
  Lines left_alone;
};

class ConfigUndoTable : public ::testing::TestWithParam<UndoCase> {};

TEST_P(ConfigUndoTable, LeavesTheExpectedFile) {
  const UndoCase& c = GetParam();
  ConfigUndo undo = undo_config_changes(c.now, c.changes);
  EXPECT_EQ(undo.lines, c.expected);
  EXPECT_EQ(undo.left_alone, c.left_alone);
  EXPECT_EQ(undo.changed, undo.lines != c.now);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigUndoTable,
    ::testing::Values(
        UndoCase{"SampleInstallBackToBefore", kSampleChanges, kInstalled, kBefore, {}},
        // The user added lines of their own, edited the RUN line and moved the SET line:
        // their lines stay, the edited line is named and left as it is.
        UndoCase{"UserEditedConfigSys",
                 kSampleChanges,
                 {"REM the user's first line", "IFS=C:\\OS2\\HPFS.IFS /CACHE:2048",
                  "LIBPATH=.;C:\\OS2\\DLL;C:\\APPS\\SAMPLE\\BIN;", "SET SAMPLEDIR=C:\\APPS\\SAMPLE",
                  "SET PATH=C:\\OS2;C:\\OS2\\SYSTEM;", "DEVICE=C:\\OS2\\BOOT\\DOS.SYS",
                  "RUN=C:\\APPS\\SAMPLE\\BIN\\SAMPLED.EXE /QUIET", "SET MINE=1"},
                 {"REM the user's first line", "IFS=C:\\OS2\\HPFS.IFS /CACHE:2048",
                  "LIBPATH=.;C:\\OS2\\DLL;", "SET PATH=C:\\OS2;C:\\OS2\\SYSTEM;",
                  "DEVICE=C:\\OS2\\BOOT\\DOS.SYS", "RUN=C:\\APPS\\SAMPLE\\BIN\\SAMPLED.EXE /QUIET",
                  "SET MINE=1"},
                 {"RUN=C:\\APPS\\SAMPLE\\BIN\\SAMPLED.EXE"}},
        // Another product extended LIBPATH after this one: only this product's folder goes.
        UndoCase{"LibpathAnotherProductExtended",
                 kSampleChanges,
                 {"IFS=C:\\OS2\\HPFS.IFS /CACHE:2048",
                  "LIBPATH=.;C:\\OS2\\DLL;C:\\APPS\\SAMPLE\\BIN;D:\\OTHER\\DLL;",
                  "SET PATH=C:\\OS2;C:\\OS2\\SYSTEM;", "DEVICE=C:\\OS2\\BOOT\\DOS.SYS",
                  "RUN=C:\\APPS\\SAMPLE\\BIN\\SAMPLED.EXE", "SET SAMPLEDIR=C:\\APPS\\SAMPLE"},
                 {"IFS=C:\\OS2\\HPFS.IFS /CACHE:2048", "LIBPATH=.;C:\\OS2\\DLL;D:\\OTHER\\DLL;",
                  "SET PATH=C:\\OS2;C:\\OS2\\SYSTEM;", "DEVICE=C:\\OS2\\BOOT\\DOS.SYS"},
                 {}},
        // The folder is matched without regard to case and blanks, and the last copy goes.
        UndoCase{"LibpathEditedCaseAndBlanks",
                 {rem("LIBPATH=.;C:\\OS2\\DLL"), add("LIBPATH=.;C:\\OS2\\DLL;C:\\APP;")},
                 {"LIBPATH = C:\\APP;.;C:\\OS2\\DLL; c:\\app ;D:\\X"},
                 {"LIBPATH = C:\\APP;.;C:\\OS2\\DLL;D:\\X"},
                 {}},
        // A list line the run made, extended by another product since.
        UndoCase{"ListLineMadeThenExtended",
                 {add("LIBPATH=C:\\APP;")},
                 {"LIBPATH=C:\\APP;D:\\OTHER;"},
                 {"LIBPATH=D:\\OTHER;"},
                 {}},
        // A SET PATH line the run appended (a name with a blank never matches an existing
        // line), merged by the user into their own SET PATH line.
        UndoCase{"SetPathFolderMerged",
                 {add("SET PATH=C:\\APP;")},
                 {"SET PATH=C:\\OS2;C:\\APP;"},
                 {"SET PATH=C:\\OS2;"},
                 {}},
        UndoCase{"ListFolderAlreadyGone",
                 {rem("LIBPATH=.;"), add("LIBPATH=.;C:\\APP;")},
                 {"LIBPATH=.;D:\\X;"},
                 {"LIBPATH=.;D:\\X;"},
                 {}},
        // A replaced SET line goes back in the place of its replacement.
        UndoCase{"ReplacedSetPutBackInPlace",
                 {rem("SET APPDIR = D:\\X"), add("SET APPDIR=C:\\APP")},
                 {"A", "SET APPDIR=C:\\APP", "B"},
                 {"A", "SET APPDIR = D:\\X", "B"},
                 {}},
        UndoCase{"ReplacedSetEditedByTheUser",
                 {rem("SET APPDIR = D:\\X"), add("SET APPDIR=C:\\APP")},
                 {"A", "SET APPDIR=E:\\MINE", "B"},
                 {"A", "SET APPDIR=E:\\MINE", "B"},
                 {"SET APPDIR=C:\\APP"}},
        // A line record removes every equal line (any case) and appends its own: all of
        // them come back, in the place of the appended one.
        UndoCase{"EqualLinesOfALineRecord",
                 {rem("DEVICE=C:\\APP\\X.SYS"), rem("device=c:\\app\\x.sys"),
                  add("DEVICE=C:\\APP\\X.SYS")},
                 {"A", "B", "DEVICE=C:\\APP\\X.SYS", "C"},
                 {"A", "B", "DEVICE=C:\\APP\\X.SYS", "device=c:\\app\\x.sys", "C"},
                 {}},
        // A removed line with no replacement goes back at the end, once.
        UndoCase{
            "RemovedLineAtTheEnd", {rem("SET OLD=1")}, {"A", "B"}, {"A", "B", "SET OLD=1"}, {}},
        UndoCase{"RemovedLineAlreadyBack",
                 {rem("SET OLD=1")},
                 {"SET OLD=1", "A"},
                 {"SET OLD=1", "A"},
                 {}},
        // An added line that is there twice: the last copy (the one the run appended) goes.
        UndoCase{"AddedLineTwice",
                 {add("RUN=C:\\APP\\D.EXE")},
                 {"RUN=C:\\APP\\D.EXE", "A", "RUN=C:\\APP\\D.EXE"},
                 {"RUN=C:\\APP\\D.EXE", "A"},
                 {}},
        UndoCase{"NoChanges", {}, {"A"}, {"A"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Undoing what is already undone changes nothing (a second uninstall after a failed one).
TEST(ConfigUndo, SecondUndoChangesNothing) {
  ConfigUndo first = undo_config_changes(kInstalled, kSampleChanges);
  ASSERT_EQ(first.lines, kBefore);
  ConfigUndo second = undo_config_changes(first.lines, kSampleChanges);
  EXPECT_EQ(second.lines, kBefore);
  EXPECT_FALSE(second.changed);
}

struct FolderCase {
  const char* line;
  const char* folder;
  const char* expected;  // null: not in the list
};

TEST(ConfigUndo, RemoveListFolder) {
  const FolderCase cases[] = {
      {"LIBPATH=.;C:\\A;C:\\B;", "C:\\A", "LIBPATH=.;C:\\B;"},
      {"LIBPATH=.;C:\\A;C:\\B", "C:\\B", "LIBPATH=.;C:\\A"},
      {"LIBPATH=C:\\B", "C:\\B", "LIBPATH="},
      {"LIBPATH=C:\\APPS;", "C:\\APP", nullptr},  // no substring matches here
      {"LIBPATH", "C:\\APP", nullptr},
      {"LIBPATH=;;", "", nullptr},
  };
  for (const FolderCase& c : cases) {
    std::string line = c.line;
    EXPECT_EQ(remove_list_folder(line, c.folder), c.expected != nullptr) << c.line;
    EXPECT_EQ(line, c.expected ? c.expected : c.line) << c.line;
  }
}

}  // namespace
}  // namespace pmsfx
