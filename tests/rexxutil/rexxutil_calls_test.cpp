// RexxUtil's functions called as pages call them: results and OS/2 return codes, the errors
// included (missing folder, existing folder, read-only file, unmapped drive).
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/cp/cp.h"
#include "platform/wps/wps.h"
#include "rexxutil_support.h"
#include "support/drives.h"
#include "support/host_files.h"
#include "support/temp_dir.h"

namespace pmsfx {
namespace {

using test::run_rexx;
using test::write_file;

// Joins a stem's lines with "|" after a call that filled the stem s.
const std::string kJoin = "; t = ''; do i = 1 to s.0; t = t || s.i || '|'; end; return s.0 t";

// One REXX program body and the exact text it must return. The program runs after the call to
// SysLoadFuncs that run_rexx puts in front.
struct Case {
  const char* name;
  std::string program;
  std::string expected;
};
// The suites below give no name generator, so gtest numbers their cases. This overload makes it
// print the case's name as the parameter, which is how a failing case is recognised.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// SetUp and TearDown run around every case, so each starts on a fresh tree. A case that needs
// earlier state, such as a folder already removed, builds it within its own program. The TEST_F
// tests share this fixture but have no parameter, so they must not call GetParam().
class RexxUtilCall : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    write_file(dir / "C/EXISTS/FILE.TXT", "hello world\r\nsecond line\r\nHello again\r\n");
    write_file(dir / "C/EXISTS/SUB/DEEP.TXT", "x");
    write_file(dir / "C/FULL/ITEM", "");
    write_file(dir / "C/GONE.TXT", "");
    write_file(dir / "C/READONLY.TXT", "keep");
    std::filesystem::create_directories(dir / "C/EMPTY");
    std::filesystem::create_directories(dir / "C/OS2");
    std::filesystem::create_directories(dir / "D");
    ::chmod((dir / "C/READONLY.TXT").c_str(), 0444);
    // The fields count years from 1900 and months from 0, so 126 and 2 mean March 2026, listed as
    // 3/05/26 2:07p or 26/03/05/14/07. With tm_isdst at -1, mktime works out daylight saving
    // itself, and the local hour stays 14 in whatever time zone the host has.
    struct tm when {};
    when.tm_year = 126, when.tm_mon = 2, when.tm_mday = 5, when.tm_hour = 14, when.tm_min = 7;
    when.tm_isdst = -1;
    struct utimbuf stamp {
      std::mktime(&when), std::mktime(&when)
    };
    ::utime((dir / "C/EXISTS/FILE.TXT").c_str(), &stamp);
    // A fatal assertion in a helper only returns from that helper. The wrapper ends SetUp as well,
    // so nothing goes on with unmapped drives.
    ASSERT_NO_FATAL_FAILURE(test::map_drives(dir / "C", dir / "D"));
    test::register_sysloadfuncs();
  }
  // The REXX functions are registered for the process and not for one test, so they are dropped
  // here to keep them from reaching the next test.
  void TearDown() override {
    test::drop_rexxutil();
    cp_reset();
  }
  // Sets a variable of the emulated environment: a SET line of the boot drive's CONFIG.SYS,
  // which the environment takes when the drives are mapped anew.
  void set_os2_variable(const std::string& name, const std::string& value) {
    // The lines add up in config_sys_ and the whole file is rewritten, so a second variable does
    // not push out the first.
    config_sys_ += "SET " + name + "=" + value + "\r\n";
    write_file(dir / "C/CONFIG.SYS", config_sys_);
    ASSERT_NO_FATAL_FAILURE(test::map_drives(dir / "C", dir / "D"));
  }
  std::string config_sys_;
  test::TempDir dir{"pmsfx-rexxutil"};
};

// run_rexx turns a REXX error into the text "error N", so one comparison covers results and failed
// calls alike. Error 40 is REXX's incorrect call to a routine.
TEST_P(RexxUtilCall, GivesOS2sResult) {
  EXPECT_EQ(run_rexx(GetParam().program), GetParam().expected);
}

// The numbers are OS/2 return codes: 3 path not found, 5 access denied, 15 invalid drive, 123
// invalid name, 206 name too long. RmDirEmpty removes the same folder twice, so its second call no
// longer finds it and gives 3. A bad argument list is no return code but REXX error 40.
// WildcardInAName checks that a name with * or ? is refused and not expanded, for SysFileDelete
// too.
INSTANTIATE_TEST_SUITE_P(
    Folders, RexxUtilCall,
    ::testing::Values(
        Case{"MkDirNew", "return SysMkDir('C:\\NEW') SysMkDir('d:new')", "0 0"},
        Case{"MkDirExisting", "return SysMkDir('C:\\EXISTS')", "5"},
        Case{"MkDirMissingParent", "return SysMkDir('C:\\MISSING\\NEW')", "3"},
        Case{"MkDirUnmappedDrive", "return SysMkDir('Q:\\NEW')", "15"},
        Case{"MkDirNameTooLong", "return SysMkDir('C:\\' || copies('A', 300))", "206"},
        Case{"MkDirNoArgument", "return SysMkDir()", "error 40"},
        Case{"RmDirEmpty", "return SysRmDir('C:\\EMPTY') SysRmDir('C:\\EMPTY')", "0 3"},
        Case{"RmDirNotEmpty", "return SysRmDir('C:\\FULL')", "5"},
        Case{"RmDirAFile", "return SysRmDir('C:\\GONE.TXT')", "5"},
        Case{"RmDirUnmappedDrive", "return SysRmDir('Q:\\EMPTY')", "15"},
        Case{"RmDirNameTooLong", "return SysRmDir('C:\\' || copies('A', 300))", "206"},
        Case{"WildcardInAName",
             "return SysMkDir('C:\\A*B') SysRmDir('C:\\EMPT?') SysFileDelete('C:\\*.TXT')",
             "123 123 123"}));

INSTANTIATE_TEST_SUITE_P(
    Files, RexxUtilCall,
    ::testing::Values(
        Case{"DeleteFile", "return SysFileDelete('C:\\GONE.TXT') SysFileDelete('c:\\gone.txt')",
             "0 2"},
        Case{"DeleteReadOnly", "return SysFileDelete('C:\\READONLY.TXT')", "5"},
        Case{"DeleteAFolder", "return SysFileDelete('C:\\EXISTS')", "5"},
        Case{"DeleteInMissingFolder", "return SysFileDelete('C:\\MISSING\\X.TXT')", "3"},
        Case{"DeleteUnmappedDrive", "return SysFileDelete('Q:\\X.TXT')", "15"},
        Case{"DeleteNameTooLong", "return SysFileDelete('C:\\' || copies('A', 300))", "206"},
        Case{"SearchLines", "call SysFileSearch 'hello', 'C:\\EXISTS\\FILE.TXT', 's.'" + kJoin,
             "2 hello world|Hello again|"},
        Case{"SearchCaseAndNumbers",
             "call SysFileSearch 'Hello', 'C:\\EXISTS\\FILE.TXT', 's', 'CN'" + kJoin,
             "1 3 Hello again|"},
        Case{"SearchMissingFile", "return SysFileSearch('x', 'C:\\NOPE.TXT', 's.')", "3"},
        Case{"SearchBadOption", "return SysFileSearch('x', 'C:\\GONE.TXT', 's.', 'Q')", "error 40"},
        Case{"TempNameFree", "return SysTempFileName('C:\\EXISTS\\NEW.TXT')",
             "C:\\EXISTS\\NEW.TXT"},
        Case{"TempNameTaken", "return '[' || SysTempFileName('C:\\EXISTS\\FILE.TXT') || ']'", "[]"},
        Case{"TempNameDigits",
             "n = SysTempFileName('C:\\TEMP#.#', '#'); return left(n, 7) datatype(substr(n, 8, "
             "1), 'W') substr(n, 9, 1) datatype(substr(n, 10), 'W')",
             "C:\\TEMP 1 . 1"},
        Case{"EaWrittenAndRead",
             "rc1 = SysPutEA('C:\\EXISTS\\FILE.TXT', '.COMMENTS', 'FDFF0400'x || 'note');"
             "rc2 = SysGetEA('C:\\EXISTS\\FILE.TXT', '.comments', 'v');"
             "rc3 = SysGetEA('C:\\EXISTS\\FILE.TXT', '.NONE', 'w');"
             "return rc1 rc2 c2x(v) rc3 '[' || w || ']'",
             "0 0 FDFF04006E6F7465 0 []"},
        Case{"EaOnReadOnlyFile", "return SysPutEA('C:\\READONLY.TXT', 'X', 'y')", "5"},
        Case{"EaOnMissingFile", "return SysGetEA('C:\\NOPE.TXT', 'X', 'y')", "2"},
        Case{"EaOnUnmappedDrive", "return SysPutEA('Q:\\X', 'X', 'y')", "15"}));

INSTANTIATE_TEST_SUITE_P(
    Trees, RexxUtilCall,
    ::testing::Values(
        Case{"WholeDriveNamesOnly", "call SysFileTree 'C:\\', 's', 'BSO'" + kJoin,
             "10 C:\\EMPTY|C:\\EXISTS|C:\\FULL|C:\\GONE.TXT|C:\\OS2|C:\\READONLY.TXT|"
             "C:\\EXISTS\\FILE.TXT|C:\\EXISTS\\SUB|C:\\EXISTS\\SUB\\DEEP.TXT|C:\\FULL\\ITEM|"},
        Case{"FilesRecursively", "call SysFileTree 'C:\\*.TXT', 's', 'FSO'" + kJoin,
             "4 C:\\GONE.TXT|C:\\READONLY.TXT|C:\\EXISTS\\FILE.TXT|C:\\EXISTS\\SUB\\DEEP.TXT|"},
        Case{"FoldersOnly", "call SysFileTree 'c:\\*', 's', 'DO'" + kJoin,
             "4 C:\\EMPTY|C:\\EXISTS|C:\\FULL|C:\\OS2|"},
        Case{"DateSizeAttributesName", "call SysFileTree 'C:\\EXISTS\\FILE.TXT', 's'" + kJoin,
             "1  3/05/26   2:07p          39  A----  C:\\EXISTS\\FILE.TXT|"},
        Case{"TimeOption", "call SysFileTree 'C:\\EXISTS\\F*', 's', 'FT'" + kJoin,
             "1 26/03/05/14/07          39  A----  C:\\EXISTS\\FILE.TXT|"},
        Case{"ReadOnlyAttribute",
             "call SysFileTree 'C:\\READ*', 's', 'F'; return space(subword(s.1, 3))",
             "4 A--R- C:\\READONLY.TXT"},
        Case{"FolderLine", "call SysFileTree 'C:\\EMPTY', 's', 'D'; return space(subword(s.1, 3))",
             "0 -D--- C:\\EMPTY"},
        Case{"AttributeMaskAndNewAttributes",
             "call SysFileTree 'C:\\*.TXT', 's', 'FO', '***-*', '***+*';"
             "call SysFileTree 'C:\\*.TXT', 's', 'FO', '***+*'" +
                 kJoin,
             "2 C:\\GONE.TXT|C:\\READONLY.TXT|"},
        Case{"MissingFolderFindsNothing", "r = SysFileTree('C:\\MISSING\\*', 's'); return r s.0",
             "0 0"},
        Case{"UnmappedDriveFindsNothing", "r = SysFileTree('Q:\\*', 's'); return r s.0", "0 0"},
        Case{"BadOption", "return SysFileTree('C:\\*', 's', 'X')", "error 40"},
        Case{"BadMask", "return SysFileTree('C:\\*', 's', 'F', '++')", "error 40"}));

// Just C and D are mapped. Counting from C there are 24 letters, less those two gives the 22 free
// ones, starting at E. Disk sizes depend on the host, so DriveInfo checks that verify finds
// nothing but digits (0) and that free is at most total (1). Both SysCurPos calls answer 0 0,
// which makes the four zeros, and SysGetKey returns a carriage return without waiting for a key.
INSTANTIATE_TEST_SUITE_P(
    Machine, RexxUtilCall,
    ::testing::Values(
        Case{"DriveMap", "return SysDriveMap() '/' SysDriveMap('D:') '/' SysDriveMap('A', 'USED')",
             "C: D: / D: / C: D:"},
        Case{"FreeDrives", "m = SysDriveMap('C:', 'FREE'); return words(m) word(m, 1)", "22 E:"},
        Case{"NoRemoteDrives", "return '[' || SysDriveMap(, 'REMOTE') || ']'", "[]"},
        Case{"DriveMapBadDrive", "return SysDriveMap('1:')", "error 40"},
        Case{"DriveInfo",
             "parse value SysDriveInfo('d') with d free total .; "
             "return d verify(free, '0123456789') verify(total, '0123456789') (free <= total)",
             "D: 0 0 1"},
        Case{"DriveInfoUnmapped", "return '[' || SysDriveInfo('Q:') || ']'", "[]"},
        Case{"BootDriveAndVersion", "return SysBootDrive() SysOS2Ver()", "C: 2.40"},
        Case{"Sleep", "return SysSleep(0) SysSleep('0.01')", "0 0"},
        Case{"SleepNotANumber", "return SysSleep('soon')", "error 40"},
        Case{"ConsoleAnswersAtOnce",
             "return '[' || SysCls() || ']' SysCurPos() SysCurPos(5, 10) c2x(SysGetKey('NOECHO'))",
             "[] 0 0 0 0 0D"},
        Case{"GetKeyBadOption", "return SysGetKey('LOUD')", "error 40"}));

// A successful write or delete returns an empty string, shown by the brackets, and a failure
// returns ERROR:. Without a first argument both profiles are read. Leaving out the key deletes the
// whole application, as DELETE: in its place does, so a repeat gives ERROR:. BytesOfEveryKind
// stores tab, CR and LF, which the profile file itself uses to separate fields and lines, and must
// get them back unchanged. ReadOnlyProfile uses SysFileTree's last argument to set the read-only
// attribute, then expects the write to fail and the old value to stay readable.
INSTANTIATE_TEST_SUITE_P(
    Profiles, RexxUtilCall,
    ::testing::Values(
        Case{"WriteReadDelete",
             "a = SysIni('USER', 'Sample', 'Path', 'C:\\APPS');"
             "b = SysIni('USER', 'Sample', 'Path');"
             "c = SysIni('USER', 'Sample', 'Path', 'DELETE:');"
             "d = SysIni('USER', 'Sample', 'Path');"
             "return '[' || a || ']' b '[' || c || ']' d",
             "[] C:\\APPS [] ERROR:"},
        Case{"UserAndSystemAreApart",
             "call SysIni 'SYSTEM', 'Sys', 'K', 'v1'; call SysIni 'USER', 'Usr', 'K', 'v2';"
             "return SysIni('USER', 'Sys', 'K') SysIni('SYSTEM', 'Sys', 'K') SysIni(, 'Sys', "
             "'K') SysIni('BOTH', 'Usr', 'K')",
             "ERROR: v1 v1 v2"},
        Case{"AllApplicationsAndKeys",
             "call SysIni 'USER', 'A1', 'K1', 'x'; call SysIni 'USER', 'A1', 'K2', 'y';"
             "call SysIni 'USER', 'A2', 'K1', 'z'; call SysIni 'USER', 'ALL:', 's';"
             "a = s.0 s.1 s.2; call SysIni 'USER', 'A1', 'ALL:', 's'; return a '/' s.0 s.1 s.2",
             "2 A1 A2 / 2 K1 K2"},
        Case{"NoProfileYet", "call SysIni 'USER', 'ALL:', 's'; return s.0 SysIni(, 'A', 'K')",
             "0 ERROR:"},
        Case{"DeleteApplication",
             "call SysIni 'USER', 'A1', 'K1', 'x'; call SysIni 'USER', 'A2', 'K1', 'y';"
             "r = SysIni('USER', 'A1', 'DELETE:'); call SysIni 'USER', 'ALL:', 's';"
             "return '[' || r || ']' s.0 s.1 SysIni('USER', 'A1', 'DELETE:')",
             "[] 1 A2 ERROR:"},
        Case{"BytesOfEveryKind",
             "v = '00090A0D5C41'x; call SysIni 'C:\\APP.INI', 'App', 'Bin', v;"
             "return c2x(SysIni('c:\\app.ini', 'App', 'Bin'))",
             "00090A0D5C41"},
        Case{"ProfileInMissingFolder", "return SysIni('C:\\MISSING\\APP.INI', 'A', 'K', 'v')",
             "ERROR:"},
        Case{"ForeignFileIsNotTouched",
             "return SysIni('C:\\EXISTS\\FILE.TXT', 'A', 'K', 'v') "
             "SysIni('C:\\EXISTS\\FILE.TXT', 'A', 'K')",
             "ERROR: ERROR:"},
        Case{"ReadOnlyProfile",
             "call SysIni 'C:\\RO.INI', 'A', 'K', 'v'; call SysFileTree 'C:\\RO.INI', 's', 'F', "
             "'*****', '***+*'; return SysIni('C:\\RO.INI', 'A', 'K', 'w') SysIni('C:\\RO.INI', "
             "'A', 'K')",
             "ERROR: v"},
        Case{"ProfileOnUnmappedDrive", "return SysIni('Q:\\A.INI', 'A', 'K', 'v')", "ERROR:"},
        Case{"ApplicationAloneIsDeleted",
             "call SysIni 'USER', 'A1', 'K1', 'x'; r = SysIni('USER', 'A1');"
             "return '[' || r || ']' SysIni('USER', 'A1', 'K1') SysIni('USER', 'A1')",
             "[] ERROR: ERROR:"},
        Case{"MissingApplicationArgument", "return SysIni('USER')", "error 40"},
        Case{"ValueWithoutKey", "return SysIni('USER', 'A', , 'v')", "error 40"}));

// Here 1 means success and 0 failure. Creating an object whose ID is taken fails by default, while
// R and update accept it, hence 1 0 1 1. IDs match in any case: destroying <t_f> removes <T_F>, so
// the next destroy gives 0, as does one on the desktop itself. RegisteredClassMakesObjects fails
// until the class is registered, then finds it as the last entry of the class list, after the
// built-in ones.
INSTANTIATE_TEST_SUITE_P(
    Desktop, RexxUtilCall,
    ::testing::Values(
        Case{"CreateFailReplaceUpdate",
             "a = SysCreateObject('WPFolder', 'Tools', '<WP_DESKTOP>', 'OBJECTID=<T_F>');"
             "b = SysCreateObject('WPFolder', 'Tools', '<WP_DESKTOP>', 'OBJECTID=<T_F>');"
             "c = SysCreateObject('WPFolder', 'Tools', '<WP_DESKTOP>', 'OBJECTID=<T_F>', 'R');"
             "d = SysCreateObject('WPFolder', 'Tools 2', '<WP_DESKTOP>', 'OBJECTID=<T_F>', "
             "'update');"
             "return a b c d",
             "1 0 1 1"},
        Case{"UnknownClassOrLocation",
             "return SysCreateObject('NoClass', 'X', '<WP_DESKTOP>')"
             " SysCreateObject('WPFolder', 'X', '<NO_FOLDER>')"
             " SysCreateObject('WPFolder', 'X', 'Q:\\')",
             "0 0 0"},
        Case{"SetDataAndDestroy",
             "call SysCreateObject 'WPFolder', 'Tools', '<WP_DESKTOP>', 'OBJECTID=<T_F>';"
             "return SysSetObjectData('<T_F>', 'ICONVIEW=FLOWED') SysSetObjectData('<NONE>', "
             "'X=1') SysDestroyObject('<t_f>') SysDestroyObject('<T_F>') "
             "SysDestroyObject('<WP_DESKTOP>')",
             "1 0 1 0 0"},
        Case{"RegisteredClassMakesObjects",
             "a = SysCreateObject('MyClass', 'Mine', '<WP_DESKTOP>');"
             "b = SysRegisterObjectClass('MyClass', 'MYDLL');"
             "c = SysCreateObject('MyClass', 'Mine', '<WP_DESKTOP>');"
             "call SysQueryClassList 's'; n = s.0;"
             "d = SysDeregisterObjectClass('MyClass') SysDeregisterObjectClass('MyClass');"
             "return a b c s.1 '/' s.n d",
             "0 1 1 WPFolder PMWP / MyClass MYDLL 1 0"},
        Case{"OpenAndShadow",
             "call SysCreateObject 'WPFolder', 'Tools', '<WP_DESKTOP>', 'OBJECTID=<T_F>';"
             "return SysOpenObject('<T_F>', 0, 1) SysOpenObject('<NONE>', 0, 1) "
             "SysCreateShadow('<T_F>', '<WP_DESKTOP>') SysCreateShadow('C:\\GONE.TXT', '<T_F>') "
             "SysCreateShadow('C:\\NOPE.TXT', '<T_F>') SysCreateShadow('<T_F>', '<NONE>')",
             "1 0 1 1 0 0"},
        Case{"ShellClassesStay", "return SysDeregisterObjectClass('WPFolder')", "0"}));

TEST_F(RexxUtilCall, SysFileTreeWalksADriveOfManyFolders) {
  // Each file is as many bytes long as its folder's number, so size 9 in the last line confirms
  // that F9 was listed last.
  for (int i = 0; i < 30; ++i)
    write_file(dir / "D" / ("F" + std::to_string(i)) / "S" / "X.DAT", std::string(i, 'x'));
  // Folders come in the order of their names: F0, F1, F10 ... F19, F2, F20 ... F29, F3 ... F9.
  EXPECT_EQ(run_rexx("call SysFileTree 'D:\\*.DAT', 's', 'FS'; return s.0 word(s.30, 3) "
                     "word(s.30, 5)"),
            "30 9 D:\\F9\\S\\X.DAT");
}

// RxFuncQuery answers 0 for a registered function and 1 for an unknown one. SysLoadFuncs goes too,
// so a program has to register it again before it can load the library.
TEST_F(RexxUtilCall, SysDropFuncsDropsTheLibrary) {
  EXPECT_EQ(run_rexx("a = RxFuncQuery('SysMkDir'); call SysDropFuncs;"
                     "return a RxFuncQuery('SysMkDir') RxFuncQuery('SysLoadFuncs')"),
            "0 1 1");
}

// The current folder of the emulated drives, as a page's DIRECTORY() sets it.
TEST_F(RexxUtilCall, RelativeNamesStartInTheCurrentFolder) {
  ASSERT_EQ(DosSetCurrentDir("C:\\EXISTS"), NO_ERROR);
  EXPECT_EQ(run_rexx("call SysFileTree '*', 's', 'O'" + kJoin),
            "2 C:\\EXISTS\\FILE.TXT|C:\\EXISTS\\SUB|");
  // A drive letter without a backslash is relative to that drive's current folder, so this looks
  // for S* in C:\EXISTS.
  EXPECT_EQ(run_rexx("call SysFileTree 'C:S*', 's', 'O'" + kJoin), "1 C:\\EXISTS\\SUB|");
  ASSERT_EQ(DosSetCurrentDir("C:\\EMPTY"), NO_ERROR);
  // Code 16 is OS/2's refusal to remove the current folder. The second name reaches the same
  // folder through its parent and must be refused as well.
  EXPECT_EQ(run_rexx("return SysRmDir('C:\\EMPTY') SysRmDir('..\\EMPTY')"), "16 16");
}

TEST_F(RexxUtilCall, ProfilesAreTheBootDrivesOS2Files) {
  // Both writes return empty strings, so their concatenation is empty too; an ERROR: from either
  // would show.
  EXPECT_EQ(run_rexx("return SysIni('USER', 'U', 'K', 'u') || SysIni('SYSTEM', 'S', 'K', 's')"),
            "");
  EXPECT_EQ(test::read_file(dir / "C/OS2/OS2.INI"), "PMSFX PROFILE 1\r\nU\tK\tu\r\n");
  EXPECT_EQ(test::read_file(dir / "C/OS2/OS2SYS.INI"), "PMSFX PROFILE 1\r\nS\tK\ts\r\n");
}

TEST_F(RexxUtilCall, ProfilesLiveWhereTheEnvironmentSays) {
  ASSERT_NO_FATAL_FAILURE(set_os2_variable("USER_INI", "D:\\MY.INI"));
  ASSERT_NO_FATAL_FAILURE(set_os2_variable("SYSTEM_INI", "D:\\MYSYS.INI"));
  // Each pair joins the empty result of a write with the value read back through both profiles,
  // which leaves v and s.
  EXPECT_EQ(run_rexx("return SysIni('USER', 'A', 'K', 'v') || SysIni(, 'A', 'K') "
                     "SysIni('SYSTEM', 'S', 'K', 's') || SysIni(, 'S', 'K')"),
            "v s");
  EXPECT_TRUE(std::filesystem::exists(dir / "D/MY.INI"));
  EXPECT_TRUE(std::filesystem::exists(dir / "D/MYSYS.INI"));
  EXPECT_FALSE(std::filesystem::exists(dir / "C/OS2/OS2.INI"));
  EXPECT_FALSE(std::filesystem::exists(dir / "C/OS2/OS2SYS.INI"));
}

TEST_F(RexxUtilCall, SysSearchPathLooksInTheCurrentFolderThenThePath) {
  EXPECT_EQ(run_rexx("return SysSearchPath('PMSFX_TEST_PATH', 'FILE.TXT')"), "");
  ASSERT_NO_FATAL_FAILURE(
      set_os2_variable("PMSFX_TEST_PATH", "C:\\NOPE;C:\\EXISTS\\SUB\\;C:\\EXISTS"));
  // The search passes over C:\NOPE, which does not exist, and SUB, which holds just DEEP.TXT, and
  // finds the file in the third folder. The entry with a trailing backslash must not upset it.
  EXPECT_EQ(run_rexx("return SysSearchPath('PMSFX_TEST_PATH', 'file.txt')"),
            "C:\\EXISTS\\FILE.TXT");
  ASSERT_EQ(DosSetCurrentDir("C:\\FULL"), NO_ERROR);
  // ITEM lies in the current folder and not on the path. The plain call finds it; with N the
  // current folder is left out, and the empty result leaves two blanks between the slashes.
  EXPECT_EQ(run_rexx("return SysSearchPath('PMSFX_TEST_PATH', 'ITEM') '/' "
                     "SysSearchPath('PMSFX_TEST_PATH', 'ITEM', 'N') '/'"),
            "C:\\FULL\\ITEM /  /");
  EXPECT_EQ(run_rexx("return SysSearchPath('PMSFX_TEST_PATH', 'SUB')"), "");  // not a file
}

TEST_F(RexxUtilCall, AShadowTakesItsObjectsTitle) {
  // The shadow names its object in lower case. The title is still found, while the setup string
  // keeps the ID as it was written.
  ASSERT_EQ(run_rexx("return SysCreateObject('WPFolder', 'Tools', '<WP_DESKTOP>', "
                     "'OBJECTID=<T_F>') SysCreateShadow('<t_f>', '<WP_PROGRAMSFOLDER>')"),
            "1 1");
  std::vector<WpsObject> objects = wps_objects();
  // This has to be an ASSERT because the lines below index the vector.
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[1].class_name, "WPShadow");
  EXPECT_EQ(objects[1].title, "Tools");
  EXPECT_EQ(objects[1].location, "<WP_PROGRAMSFOLDER>");
  EXPECT_EQ(objects[1].setup, "SHADOWID=<t_f>;");
}

TEST_F(RexxUtilCall, ObjectsGoToTheInstallersStore) {
  ASSERT_EQ(run_rexx("return SysCreateObject('WPFolder', 'Tools', '<WP_DESKTOP>', "
                     "'OBJECTID=<T_F>;ICONVIEW=FLOWED')"),
            "1");
  std::vector<WpsObject> objects = wps_objects();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].object_id, "<T_F>");
  EXPECT_EQ(objects[0].title, "Tools");
  EXPECT_EQ(objects[0].location, "<WP_DESKTOP>");
}

}  // namespace
}  // namespace pmsfx
