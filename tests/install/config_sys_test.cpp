// The CONFIG.SYS editor on a Warp 4 style CONFIG.SYS: the table of edits, the line ends,
// the package test, the log lines and the safe rewrite.
#include "install/config_sys.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "install_test_support.h"

namespace pmsfx::test {
namespace {

// A typical OS/2 Warp 4 CONFIG.SYS.
const std::vector<std::string> kWarpConfig = {
    "IFS=C:\\OS2\\HPFS.IFS /CACHE:2048 /CRECL:4 /AUTOCHECK:C",
    "PROTSHELL=C:\\OS2\\PMSHELL.EXE",
    "SET USER_INI=C:\\OS2\\OS2.INI",
    "SET SYSTEM_INI=C:\\OS2\\OS2SYS.INI",
    "SET OS2_SHELL=C:\\OS2\\CMD.EXE",
    "SET AUTOSTART=PROGRAMS,TASKLIST,FOLDERS,LAUNCHPAD",
    "SET RUNWORKPLACE=C:\\OS2\\PMSHELL.EXE",
    "SET COMSPEC=C:\\OS2\\CMD.EXE",
    "LIBPATH=.;C:\\OS2\\DLL;C:\\OS2\\MDOS;C:\\;C:\\OS2\\APPS\\DLL",
    "SET "
    "PATH=C:\\OS2;C:\\OS2\\SYSTEM;C:\\OS2\\MDOS\\WINOS2;C:\\OS2\\INSTALL;C:\\;C:\\OS2\\MDOS;C:"
    "\\OS2\\APPS;",
    "SET "
    "DPATH=C:\\OS2;C:\\OS2\\SYSTEM;C:\\OS2\\MDOS\\WINOS2;C:\\OS2\\INSTALL;C:\\;C:\\OS2\\BITMAP;C:"
    "\\OS2\\MDOS;",
    "SET PROMPT=$i[$p]",
    "SET HELP=C:\\OS2\\HELP;C:\\OS2\\HELP\\TUTORIAL;",
    "SET KEYS=ON",
    "BUFFERS=90",
    "IOPL=YES",
    "DISKCACHE=D,LW",
    "MEMMAN=SWAP,PROTECT",
    "SWAPPATH=C:\\OS2\\SYSTEM 2048 4096",
    "THREADS=256",
    "PRIORITY_DISK_IO=YES",
    "BASEDEV=IBMKBD.SYS",
    "BASEDEV=IBM1FLPY.ADD",
    "BASEDEV=IBM1S506.ADD",
    "BASEDEV=OS2DASD.DMD",
    "DEVICE=C:\\OS2\\BOOT\\TESTCFG.SYS",
    "DEVICE=C:\\OS2\\BOOT\\DOS.SYS",
    "DEVICE=C:\\OS2\\BOOT\\PMDD.SYS",
    "REM SET DELDIR=C:\\DELETE,512;",
    "CODEPAGE=850,437",
    "DEVINFO=KBD,US,C:\\OS2\\KEYBOARD.DCP",
    "SET VIDEO_DEVICES=VIO_VGA",
    "SET VIO_VGA=DEVICE(BVHVGA)",
};

// Must match the LIBPATH entry of kWarpConfig character for character. The edit test finds that
// entry by comparing whole strings, and a difference would leave the fixture's line in place
// without an error.
const char kLibpath[] = "LIBPATH=.;C:\\OS2\\DLL;C:\\OS2\\MDOS;C:\\;C:\\OS2\\APPS\\DLL";

// The log line for a line taken out of CONFIG.SYS. The line is quoted with its own spelling and
// spaces, so a case shows exactly which text was removed.
std::string rem(const std::string& line) { return "<CFRemLine>,C:\\CONFIG.SYS," + line + "\r\n"; }
// The log line for a line put in. A replacement is logged as a removal followed by an addition,
// and the cases join the two in that order.
std::string add(const std::string& line) { return "<CFAddLine>,C:\\CONFIG.SYS," + line + "\r\n"; }

// One run of the editor: the three lists from the header, what is added to the fixture before and
// expected after it, and the expected log. An empty log means that no edit was made.
struct EditCase {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // and underscores, as GoogleTest requires.
  const char* name;
  const char* line_list;
  const char* set_list;
  const char* path_list;
  std::vector<std::string> extra_before;  // appended to the fixture before the edit
  std::vector<std::string> extra_after;   // what follows the fixture afterwards
  std::string log;                        // the log lines the edit writes
  // The fixture's LIBPATH line before and after the edit (empty: kLibpath, unchanged).
  std::string libpath_before = {};

  void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
  // Empty means that the line ends as it began, whichever text that was. AppFoundInsideApps relies
  // on this: it sets a LIBPATH line of its own and expects it back.
  std::string libpath_after = {};
};

// Records are comma separated and start with the package number. A line record goes on with the
// line, a set record with name, value and mode, a path record with name and value. %INSTALLPATH%
// becomes C:\APP here. Mode 1 replaces a setting that is there, mode 2 leaves it, and both add one
// that is absent. AppFoundInsideApps shows that the search for a path is a substring search that
// ignores case: C:\APP is found in c:\apps\dll, so the line stays as it is.
const std::vector<EditCase> kEditCases = {
    // name, config_line_list, config_set_list, config_path_list, extra lines before, extra
    // lines after, log, LIBPATH line before and after.
    {"SetAppended",
     "",
     "1,APPDIR,%INSTALLPATH%,2",
     "",
     {},
     {"SET APPDIR=C:\\APP"},
     add("SET APPDIR=C:\\APP")},
    {"SetSpacedKeptUnderMode2",
     "",
     "1,APPDIR,%INSTALLPATH%,2",
     "",
     {"SET APPDIR = D:\\X"},
     {"SET APPDIR = D:\\X"},
     ""},
    {"SetSpacedReplacedUnderMode1",
     "",
     "1,APPDIR,%INSTALLPATH%,1",
     "",
     {"SET APPDIR = D:\\X"},
     {"SET APPDIR=C:\\APP"},
     rem("SET APPDIR = D:\\X") + add("SET APPDIR=C:\\APP")},
    {"RemSetCountsAsSetting",
     "",
     "1,APPDIR,%INSTALLPATH%,2",
     "",
     {"REM SET APPDIR=D:\\X"},
     {"REM SET APPDIR=D:\\X"},
     ""},
    {"RemSetReplacedUnderMode1",
     "",
     "1,APPDIR,%INSTALLPATH%,1",
     "",
     {"rem set appdir=D:\\X"},
     {"SET APPDIR=C:\\APP"},
     rem("rem set appdir=D:\\X") + add("SET APPDIR=C:\\APP")},
    {"AppdirsIsNotAppdir",
     "",
     "1,APPDIR,%INSTALLPATH%,2",
     "",
     {"SET APPDIRS=D:\\X"},
     {"SET APPDIRS=D:\\X", "SET APPDIR=C:\\APP"},
     add("SET APPDIR=C:\\APP")},
    {"EmptyModeOnlyAdds", "", "1,KEYS,OFF,", "", {}, {}, ""},
    {"OnlyFirstSettingLookedAt",
     "",
     "1,APPDIR,%INSTALLPATH%,1",
     "",
     {"SET APPDIR=D:\\X", "SET APPDIR=E:\\Y"},
     {"SET APPDIR=C:\\APP", "SET APPDIR=E:\\Y"},
     rem("SET APPDIR=D:\\X") + add("SET APPDIR=C:\\APP")},
    {"LaterRecordSeesEarlierOne",
     "",
     "1,AppDir,D:\\OLD,2,1,APPDIR,%INSTALLPATH%,1",
     "",
     {},
     {"SET APPDIR=C:\\APP"},
     add("SET AppDir=D:\\OLD") + rem("SET AppDir=D:\\OLD") + add("SET APPDIR=C:\\APP")},
    {"SetTailWithoutModeFieldSkipped",
     "",
     "1,APPDIR,%INSTALLPATH%,2,1,TOOLS,C:\\T",
     "",
     {},
     {"SET APPDIR=C:\\APP"},
     add("SET APPDIR=C:\\APP")},
    {"LibpathExtended",
     "",
     "",
     "1,LIBPATH,%INSTALLPATH%",
     {},
     {},
     rem(kLibpath) + add(std::string(kLibpath) + ";C:\\APP;"),
     kLibpath,
     std::string(kLibpath) + ";C:\\APP;"},
    {"ListEndingInSemicolonExtended",
     "",
     "",
     "1,HELP,%INSTALLPATH%\\HELP",
     {"HELP=C:\\OS2\\HELP;"},
     {"HELP=C:\\OS2\\HELP;C:\\APP\\HELP;"},
     rem("HELP=C:\\OS2\\HELP;") + add("HELP=C:\\OS2\\HELP;C:\\APP\\HELP;")},
    {"AppFoundInsideApps",
     "",
     "",
     "1,LIBPATH,%INSTALLPATH%",
     {},
     {},
     "",
     "LIBPATH=.;C:\\OS2\\DLL;c:\\apps\\dll;"},
    {"ListMissingAppended",
     "",
     "",
     "1,BOOKSHELF,%INSTALLPATH%\\BOOK",
     {},
     {"BOOKSHELF=C:\\APP\\BOOK;"},
     add("BOOKSHELF=C:\\APP\\BOOK;")},
    {"NameWithSpaceAppendsAgain",
     "",
     "",
     "1,MY PATH,%INSTALLPATH%",
     {"MY PATH=C:\\APP;"},
     {"MY PATH=C:\\APP;", "MY PATH=C:\\APP;"},
     add("MY PATH=C:\\APP;")},
    {"SpacesLeftOutOnLineSide",
     "",
     "",
     "1,LIBPATH,D:\\LIB",
     {},
     {},
     rem("LIB PATH = .;C:\\OS2\\DLL") + add("LIB PATH = .;C:\\OS2\\DLL;D:\\LIB;"),
     "LIB PATH = .;C:\\OS2\\DLL",
     "LIB PATH = .;C:\\OS2\\DLL;D:\\LIB;"},
    {"DuplicateDeviceLines",
     "1,DEVICE=%INSTALLPATH%\\X.SYS",
     "",
     "",
     {"DEVICE=C:\\APP\\X.SYS", "device=c:\\app\\x.sys", "BREAK=OFF"},
     {"BREAK=OFF", "DEVICE=C:\\APP\\X.SYS"},
     rem("DEVICE=C:\\APP\\X.SYS") + rem("device=c:\\app\\x.sys") + add("DEVICE=C:\\APP\\X.SYS")},
    {"OnlyFirstLineRecordCounts",
     "1,RUN=C:\\APP\\A.EXE,1,RUN=C:\\APP\\B.EXE",
     "",
     "",
     {},
     {"RUN=C:\\APP\\A.EXE"},
     add("RUN=C:\\APP\\A.EXE")},
    {"LineRecordWithoutLineSkipped", "1,", "", "", {}, {}, ""},
    {"Package0Skipped", "0,RUN=X.EXE", "0,APPDIR,C:\\APP,2", "0,LIBPATH,C:\\APP", {}, {}, ""},
    {"Package20Skipped", "20,RUN=X.EXE", "20,APPDIR,C:\\APP,2", "20,LIBPATH,C:\\APP", {}, {}, ""},
    {"PackageMinus1Skipped",
     "-1,RUN=X.EXE",
     "-1,APPDIR,C:\\APP,2",
     "-1,LIBPATH,C:\\APP",
     {},
     {},
     ""},
    {"UnselectedPackageSkipped",
     "2,RUN=X.EXE",
     "2,APPDIR,C:\\APP,2",
     "2,LIBPATH,C:\\APP",
     {},
     {},
     ""},
    {"BlanksAndSignBeforePackage",
     "",
     "  +1,APPDIR,C:\\APP,2",
     "",
     {},
     {"SET APPDIR=C:\\APP"},
     add("SET APPDIR=C:\\APP")},
    {"AllThreeListsInOrder",
     "1,DEVICE=C:\\APP\\X.SYS",
     "1,APPDIR,%INSTALLPATH%,2",
     "1,LIBPATH,%INSTALLPATH%",
     {},
     {"DEVICE=C:\\APP\\X.SYS", "SET APPDIR=C:\\APP"},
     add("DEVICE=C:\\APP\\X.SYS") + add("SET APPDIR=C:\\APP") + rem(kLibpath) +
         add(std::string(kLibpath) + ";C:\\APP;"),
     kLibpath,
     std::string(kLibpath) + ";C:\\APP;"},
};

// InstallSandbox supplies the drives, the header and the log, and the parameter supplies the case.
class ConfigSysEdit : public InstallSandbox, public ::testing::WithParamInterface<EditCase> {};

// Builds the file before and the file expected after from the same fixture, runs the editor once
// and compares whole files. A change to a line the case does not mention therefore fails the test
// as well.
TEST_P(ConfigSysEdit, ChangesFileBackupAndLog) {
  const EditCase& c = GetParam();
  std::string libpath_before = c.libpath_before.empty() ? kLibpath : c.libpath_before;
  // Falls back on the local libpath_before, which already has its own default, and not on the
  // case's field, which may be empty. The two lines must stay in this order.
  std::string libpath_after = c.libpath_after.empty() ? libpath_before : c.libpath_after;
  std::vector<std::string> before = kWarpConfig;
  std::vector<std::string> after = kWarpConfig;
  // Swaps the LIBPATH line where it stands, since the editor is expected to keep its position
  // among the other lines.
  std::replace(before.begin(), before.end(), std::string(kLibpath), libpath_before);
  std::replace(after.begin(), after.end(), std::string(kLibpath), libpath_after);
  before.insert(before.end(), c.extra_before.begin(), c.extra_before.end());
  // The order of these lines is part of the check. In OnlyFirstSettingLookedAt the new APPDIR line
  // takes the place of the D:\X line and stays ahead of the E:\Y line. In DuplicateDeviceLines
  // both old lines go and the new one comes last, after BREAK=OFF.
  after.insert(after.end(), c.extra_after.begin(), c.extra_after.end());
  write_file(drive_c() / "CONFIG.SYS", crlf(before));
  payload_header.config_line_list = c.line_list;
  payload_header.config_set_list = c.set_list;
  // Names in the path list are compared with the file's line after its spaces are left out. "LIB
  // PATH = ..." thus matches LIBPATH, while a record for "MY PATH" is compared with "MYPATH",
  // finds nothing and appends its line again.
  payload_header.config_path_list = c.path_list;
  // Only package 1 is selected, so the records for 2 are skipped, as are those for 0, 20 and -1,
  // which are outside the range of packages.
  current_installation().package_selected[1] = 1;
  open_log();

  // The line list is worked off first, then the set list, then the path list. The log of
  // AllThreeListsInOrder depends on that order.
  apply_config_changes();

  install_log_close();
  EXPECT_EQ(read_file(drive_c() / "CONFIG.SYS"), crlf(after));
  // The backup holds the file as it was before the edit, and it is written even when no record
  // changed anything.
  EXPECT_EQ(read_file(drive_c() / "CONFIG.NST"), crlf(before));
  EXPECT_EQ(log_bytes(), c.log);
  EXPECT_FALSE(std::filesystem::exists(drive_c() / "PMSFXCFG.TMP"));
}

// Names each test after its case, so a failure shows Cases/ConfigSysEdit with the case's name
// instead of an index.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigSysEdit, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

// For tests that write their own CONFIG.SYS and look at single steps of reading, editing and
// rewriting. No CONFIG.SYS is there until a test writes one.
class ConfigSys : public InstallSandbox {
 protected:
  std::filesystem::path config() const { return drive_c() / "CONFIG.SYS"; }
  std::filesystem::path backup() const { return drive_c() / "CONFIG.NST"; }
};

// Running the same installation twice must not add the directory twice. The second run finds
// C:\APP in the line that the first one extended.
TEST_F(ConfigSys, SecondListAdditionLeavesLineUnchanged) {
  write_file(config(), crlf(kWarpConfig));
  payload_header.config_path_list = "1,LIBPATH,%INSTALLPATH%";
  current_installation().package_selected[1] = 1;
  apply_config_changes();
  std::string once = read_file(config());
  open_log();
  apply_config_changes();
  install_log_close();
  EXPECT_EQ(read_file(config()), once);
  EXPECT_NE(once.find(std::string(kLibpath) + ";C:\\APP;\r\n"), std::string::npos);
  // The second run makes its own backup, so CONFIG.NST now holds the file as the first run left it
  // and no longer the original.
  EXPECT_EQ(read_file(backup()), once);
  EXPECT_EQ(log_bytes(), "");
}

// However the lines ended before, the rewritten file ends each one with CR LF, including a last
// line that had no line end.
TEST_F(ConfigSys, LineEndsBecomeCrLf) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"last line without line end", "BUFFERS=90\r\nREM last line"},
      {"LF only", "BUFFERS=90\nREM last line\n"},
      {"mixed", "BUFFERS=90\nREM last line\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(config(), c.bytes);
    // Without this the backup of the pass before would still be there, and the check below could
    // not tell it from a new one.
    std::filesystem::remove(backup());
    apply_config_changes();  // no records: the file is only rewritten
    EXPECT_EQ(read_file(config()), "BUFFERS=90\r\nREM last line\r\n");
    // The backup keeps the original bytes, line ends included. It is not made from the lines that
    // were read.
    EXPECT_EQ(read_file(backup()), c.bytes);
  }
}

// The backup carries the last write date and time of the old file, not the moment of the
// installation.
TEST_F(ConfigSys, BackupKeepsOldDates) {
  write_file(config(), "A=1\r\n");
  FILESTATUS3 info;
  ASSERT_EQ(
      DosQueryPathInfo(current_installation().config_sys_path, FIL_STANDARD, &info, sizeof info),
      NO_ERROR);
  // The fields are day, month and year, with years counted from 1980: 1980 + 21 = 2001.
  info.fdateLastWrite = FDATE{21, 6, 21};  // 21 June 2001
  // Two-second units, minutes and hours, so this is 12:30:00.
  info.ftimeLastWrite = FTIME{0, 30, 12};
  ASSERT_EQ(
      DosSetPathInfo(current_installation().config_sys_path, FIL_STANDARD, &info, sizeof info, 0),
      NO_ERROR);
  apply_config_changes();
  FILESTATUS3 backup_info;
  ASSERT_EQ(DosQueryPathInfo(current_installation().config_backup_path, FIL_STANDARD, &backup_info,
                             sizeof backup_info),
            NO_ERROR);
  EXPECT_EQ(backup_info.fdateLastWrite.year, 21);
  EXPECT_EQ(backup_info.fdateLastWrite.month, 6);
  EXPECT_EQ(backup_info.ftimeLastWrite.minutes, 30);
}

// Line ends next to each other give empty lines, and these are not dropped. The bytes hold four
// lines, A=1, two empty ones and B=2; the bare LF after the second CR LF ends the third.
TEST_F(ConfigSys, EmptyLinesAreKept) {
  write_file(config(), "A=1\r\n\r\n\nB=2\r\n");
  apply_config_changes();
  EXPECT_EQ(read_file(config()), "A=1\r\n\r\n\r\nB=2\r\n");
}

// A record that would add a line must not create CONFIG.SYS. Neither a backup nor a log line
// appears, so the log does not claim an edit that was not made.
TEST_F(ConfigSys, MissingFileChangesNothing) {
  payload_header.config_set_list = "1,APPDIR,C:\\APP,1";
  current_installation().package_selected[1] = 1;
  open_log();
  apply_config_changes();
  install_log_close();
  EXPECT_FALSE(std::filesystem::exists(config()));
  EXPECT_FALSE(std::filesystem::exists(backup()));
  EXPECT_EQ(log_bytes(), "");
}

TEST_F(ConfigSys, ReadRemembersPathOrNothing) {
  write_file(config(), "A=1\r\n");
  EXPECT_EQ(read_text_file("c:\\config.sys"), 0);
  // The path is kept as the caller spelled it, in lower case here, and is not changed to the name
  // on the disk.
  EXPECT_EQ(current_installation().config_buffer.path, "c:\\config.sys");
  EXPECT_EQ(current_installation().config_buffer.lines, std::vector<std::string>{"A=1"});
  // A failed read returns 1 and also clears what the read before had left. Otherwise the lines of
  // one file could be written under the name of another.
  EXPECT_EQ(read_text_file("C:\\NOSUCH.SYS"), 1);
  EXPECT_EQ(current_installation().config_buffer.path, "");
  EXPECT_TRUE(current_installation().config_buffer.lines.empty());
}

TEST_F(ConfigSys, WithoutBackupPathOldFileIsDropped) {
  write_file(config(), "A=1\n");
  ASSERT_EQ(read_text_file(current_installation().config_sys_path), 0);
  // Changes the buffer only. The file on the disk stays as it is until write_text_file.
  add_line("B=2");
  // A null backup path means that no backup is wanted: the rewrite succeeds and the old text is
  // gone.
  EXPECT_EQ(write_text_file(current_installation().config_sys_path, nullptr), 0);
  EXPECT_EQ(read_file(config()), "A=1\r\nB=2\r\n");
  EXPECT_FALSE(std::filesystem::exists(backup()));
}

// A backup that cannot be replaced does not stop the rewrite. The call still returns 0, and
// CONFIG.NST keeps its old content, so here the old text A=1 is not backed up.
TEST_F(ConfigSys, ReadOnlyOldBackupIsKeptAndFileStillRewritten) {
  write_file(config(), "A=1\n");
  write_file(backup(), "OLD BACKUP\r\n");
  FILESTATUS3 info;
  ASSERT_EQ(
      DosQueryPathInfo(current_installation().config_backup_path, FIL_STANDARD, &info, sizeof info),
      NO_ERROR);
  // Added to the attributes that were queried, because the call below sets the dates and
  // attributes of the whole record at once.
  info.attrFile |= FILE_READONLY;
  ASSERT_EQ(DosSetPathInfo(current_installation().config_backup_path, FIL_STANDARD, &info,
                           sizeof info, 0),
            NO_ERROR);
  ASSERT_EQ(read_text_file(current_installation().config_sys_path), 0);
  add_line("B=2");
  EXPECT_EQ(write_text_file(current_installation().config_sys_path,
                            current_installation().config_backup_path),
            0);
  EXPECT_EQ(read_file(config()), "A=1\r\nB=2\r\n");
  EXPECT_EQ(read_file(backup()), "OLD BACKUP\r\n");
}

// Every way the new file can fail to be written leaves CONFIG.SYS and CONFIG.NST as they
// were before the call.
TEST_F(ConfigSys, FailedRewriteLosesNothing) {
  struct Case {
    const char* name;
    // Without an operation the pass puts a directory under the file's name instead, so the failure
    // comes from the file system and not from the hook.
    std::optional<HostOp> failing_op;  // made to fail on a temporary file
    const char* failing_file;
  };
  const std::vector<Case> cases = {
      {"new text cannot be created", HostOp::create, "PMSFXCFG.TMP"},
      {"disk full while writing the new text", HostOp::write, "PMSFXCFG.TMP"},
      {"new text name taken by a directory", std::nullopt, "PMSFXCFG.TMP"},
      {"backup copy cannot be created", HostOp::create, "PMSFXCFG.BAK"},
      {"disk full while writing the backup copy", HostOp::write, "PMSFXCFG.BAK"},
      {"backup copy name taken by a directory", std::nullopt, "PMSFXCFG.BAK"},
      {"backup copy cannot be put in place", HostOp::rename, "PMSFXCFG.BAK"},
      {"new text cannot be put in place", HostOp::rename, "PMSFXCFG.TMP"},
  };
  const std::string original = crlf(kWarpConfig);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(config(), original);
    write_file(backup(), "OLD BACKUP\r\n");
    // The pass before may have left its directory here. remove_all takes files and directories
    // alike and does not mind when there is nothing to remove.
    std::filesystem::remove_all(drive_c() / "PMSFXCFG.TMP");
    std::filesystem::remove_all(drive_c() / "PMSFXCFG.BAK");
    if (!c.failing_op) {
      std::filesystem::create_directory(drive_c() / c.failing_file);
    } else {
      // Fails just the chosen operation on the chosen file and returns 0 for the rest, which lets
      // them go through. The operation and the name are captured by value, so the hook does not
      // depend on the loop's variables.
      cp_set_fault_hook([op = *c.failing_op, file = std::string(c.failing_file)](
                            HostOp seen, const std::string& host_path) {
        return seen == op && host_path.find(file) != std::string::npos ? ENOSPC : 0;
      });
    }
    ASSERT_EQ(read_text_file(current_installation().config_sys_path), 0);
    // The fixture has no APPDIR, so this adds a line. The buffer now differs from the file, and an
    // unchanged file afterwards proves that the new text did not get through.
    set_variable("APPDIR", "C:\\APP", 1);
    EXPECT_EQ(write_text_file(current_installation().config_sys_path,
                              current_installation().config_backup_path),
              1);
    // Taken out before the checks, so that the files are read and the next pass is set up without
    // injected errors.
    cp_set_fault_hook(nullptr);
    EXPECT_EQ(read_file(config()), original);
    // This also covers the last row, where the new text cannot be renamed into place: the old
    // backup must be there again even then.
    EXPECT_EQ(read_file(backup()), "OLD BACKUP\r\n");
    // Asks for a regular file and not for mere existence, since the directory that some passes
    // create under this name may still be there.
    EXPECT_FALSE(std::filesystem::is_regular_file(drive_c() / "PMSFXCFG.TMP"));
    EXPECT_FALSE(std::filesystem::is_regular_file(drive_c() / "PMSFXCFG.BAK"));
  }
}

// The same promise seen from apply_config_changes, which returns nothing. A write error on the new
// text leaves CONFIG.SYS as it was and no CONFIG.NST behind.
TEST_F(ConfigSys, FailedRewriteThroughApplyKeepsFile) {
  const std::string original = crlf(kWarpConfig);
  write_file(config(), original);
  payload_header.config_line_list = "1,DEVICE=C:\\APP\\X.SYS";
  current_installation().package_selected[1] = 1;
  cp_set_fault_hook([](HostOp op, const std::string& host_path) {
    return op == HostOp::write && host_path.find("PMSFXCFG.TMP") != std::string::npos ? EIO : 0;
  });
  apply_config_changes();
  cp_set_fault_hook(nullptr);
  EXPECT_EQ(read_file(config()), original);
  EXPECT_FALSE(std::filesystem::exists(backup()));
}

}  // namespace
}  // namespace pmsfx::test
