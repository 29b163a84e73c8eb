// The drive map, the sandbox boot drive, unmapped drives, free space, system values and the
// restart device.
#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cp_fixture.h"

namespace pmsfx::testing {
namespace {

using DriveTest = CpTest;

TEST_F(DriveTest, DriveMapSpellingsAndRefusals) {
  const std::string c = host('C').string(), d = host('D').string();
  std::string error;
  ASSERT_TRUE(cp_set_drive_map("e=" + c + ",F=" + d, error)) << error;
  // The map keeps the folder's canonical path, so the expected value is resolved too. Drive
  // letters are taken in either case.
  EXPECT_EQ(cp_drive_folder('E'), std::filesystem::canonical(c).string());
  EXPECT_EQ(cp_drive_folder('c'), "");  // the old map is gone

  // In turn: nothing, no folder, a colon for the equals sign, two letters, a digit, one drive
  // twice (case does not count), a trailing comma, and a folder that does not exist.
  const std::string bad[] = {"",
                             "C",
                             "C:" + c,
                             "CC=" + c,
                             "1=" + c,
                             "C=" + c + ",c=" + d,
                             "C=" + c + ",",
                             "C=" + c + "/missing"};
  for (const std::string& spec : bad) {
    error.clear();
    EXPECT_FALSE(cp_set_drive_map(spec, error)) << spec;
    EXPECT_FALSE(error.empty()) << spec;
    // A refused map changes nothing: E is still there from the map set above, even after specs
    // whose first part was good.
    EXPECT_EQ(cp_drive_folder('E'), std::filesystem::canonical(c).string())
        << "map kept after " << spec;
  }
}

TEST_F(DriveTest, MappingOneMoreDriveKeepsTheOthersWhereTheyAre) {
  make_dir('C', "Apps");
  ASSERT_EQ(DosSetCurrentDir("C:\\APPS"), NO_ERROR);
  std::string error;
  ASSERT_TRUE(cp_map_drive('e', host('D').string(), error)) << error;
  // The directory was set as APPS, but the path shows the spelling on the host, Apps. C's current
  // directory also survives the mapping of E, which starts at its root.
  EXPECT_EQ(full("x"), "C:\\Apps\\x");
  EXPECT_EQ(full("E:x"), "E:\\x");
  EXPECT_FALSE(cp_map_drive('E', (base / "missing").string(), error));
  EXPECT_FALSE(error.empty());
}

TEST_F(DriveTest, SandboxGetsAMinimalBootDrive) {
  std::string error;
  // The boot letter comes first, because the sandbox makes its one drive under that letter, here
  // in sandbox/E.
  ASSERT_TRUE(cp_set_boot_drive('e', error)) << error;
  ASSERT_TRUE(cp_use_sandbox((base / "sandbox").string(), error)) << error;
  EXPECT_EQ(cp_boot_drive(), 'E');
  EXPECT_EQ(cp_drive_folder('C'), "");  // the sandbox is the boot drive alone
  for (const char* dir : {"E:\\OS2\\INSTALL", "E:\\TEMP"}) {
    FILESTATUS3 fs;
    ASSERT_EQ(DosQueryPathInfo(dir, FIL_STANDARD, &fs, sizeof fs), NO_ERROR) << dir;
    EXPECT_TRUE(fs.attrFile & FILE_DIRECTORY);
  }
  std::ifstream in(base / "sandbox/E/CONFIG.SYS", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("PROTSHELL=E:\\OS2\\PMSHELL.EXE\r\n"), std::string::npos);
  EXPECT_NE(text.str().find("LIBPATH=.;E:\\OS2\\DLL;"), std::string::npos);
  // Every path in the written CONFIG.SYS has to follow the boot letter; a fixed C: would name a
  // drive that isn't mapped.
  EXPECT_EQ(text.str().find("C:"), std::string::npos);

  ULONG boot = 0;
  ASSERT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &boot, sizeof boot), NO_ERROR);
  // Drives are numbered from A = 1, so E is 5.
  EXPECT_EQ(boot, 5u);
  ULONG disk, logical;
  ASSERT_EQ(DosQueryCurrentDisk(&disk, &logical), NO_ERROR);
  EXPECT_EQ(disk, 5u);

  // A second start leaves an edited CONFIG.SYS alone.
  std::ofstream(base / "sandbox/E/CONFIG.SYS", std::ios::binary) << "REM mine\r\n";
  ASSERT_TRUE(cp_use_sandbox((base / "sandbox").string(), error)) << error;
  std::ifstream again(base / "sandbox/E/CONFIG.SYS", std::ios::binary);
  std::string first;
  std::getline(again, first);
  // The file is read in binary and getline drops only the line feed, so the CR stays.
  EXPECT_EQ(first, "REM mine\r");
}

TEST_F(DriveTest, ConfigureReadsTheEnvironmentWhenNoOptionIsGiven) {
  ::setenv("PMSFX_DRIVES", ("D=" + host('D').string()).c_str(), 1);
  ::setenv("PMSFX_BOOT_DRIVE", "D:", 1);
  std::string error;
  // The result is kept and judged only after the variables are unset: a failing ASSERT leaves the
  // test at once and would pass them on to later tests.
  bool ok = cp_configure(nullptr, nullptr, error);
  ::unsetenv("PMSFX_DRIVES");
  ::unsetenv("PMSFX_BOOT_DRIVE");
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(cp_boot_drive(), 'D');
  EXPECT_EQ(cp_drive_folder('C'), "");
  // "D:" was accepted above, so a letter may have its colon, but not a second letter.
  EXPECT_FALSE(cp_configure(nullptr, "CD", error));
  EXPECT_FALSE(cp_configure(nullptr, "B", error));  // no boot drive on a diskette
}

TEST_F(DriveTest, UnmappedDriveFailsLikeAMissingDrive) {
  HFILE f;
  ULONG action;
  HDIR h = HDIR_CREATE;
  FILEFINDBUF3 buf;
  ULONG count = 1;
  FSALLOCATE a;
  EXPECT_EQ(DosOpen("G:\\X", &f, &action, 0, 0, OPEN_ACTION_CREATE_IF_NEW, OPEN_ACCESS_WRITEONLY,
                    nullptr),
            ULONG{ERROR_INVALID_DRIVE});
  EXPECT_EQ(DosCreateDir("G:\\X", nullptr), ULONG{ERROR_INVALID_DRIVE});
  EXPECT_EQ(DosDelete("G:\\X"), ULONG{ERROR_INVALID_DRIVE});
  EXPECT_EQ(DosSetCurrentDir("G:\\"), ULONG{ERROR_INVALID_DRIVE});
  EXPECT_EQ(DosSetDefaultDisk(7), ULONG{ERROR_INVALID_DRIVE});
  EXPECT_EQ(DosFindFirst("G:\\*", &h, FILE_DIRECTORY, &buf, sizeof buf, &count, FIL_STANDARD),
            ULONG{ERROR_INVALID_DRIVE});
  EXPECT_EQ(DosQueryFSInfo(7, FSIL_ALLOC, &a, sizeof a), ULONG{ERROR_INVALID_DRIVE});
  EXPECT_EQ(cp_fopen("G:\\X", "wb"), nullptr);
  // A mapped drive whose folder went away is not ready.
  std::filesystem::remove_all(host('D'));
  // D is still in the map, which is why the error differs from the one for G.
  EXPECT_EQ(DosCreateDir("D:\\X", nullptr), ULONG{ERROR_NOT_READY});
}

TEST_F(DriveTest, FreeSpaceComesFromTheHostFileSystem) {
  ASSERT_EQ(DosError(FERR_DISABLEHARDERR), NO_ERROR);
  FSALLOCATE a;
  ASSERT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &a, sizeof a), NO_ERROR);
  ASSERT_EQ(DosError(FERR_ENABLEHARDERR), NO_ERROR);
  struct statvfs v;
  ASSERT_EQ(::statvfs(host('C').c_str(), &v), 0);
  // The product is formed in double, so it can't overflow whatever the width of ULONG.
  double ours = double(a.cUnitAvail) * a.cSectorUnit * a.cbSector;
  double hosts = double(v.f_bavail) * v.f_frsize;
  // Other processes write to the same disk meanwhile; agree within a few megabytes.
  EXPECT_NEAR(ours, hosts, 64.0 * 1048576);
  EXPECT_EQ(a.cbSector, 512);
  // Unit counts must fit 32 bits, so a very large disk needs larger units: 4096-byte units reach
  // only 16 TiB.
  EXPECT_LE(a.cUnit, 0xFFFFFFFFul);
  EXPECT_LE(a.cUnitAvail, a.cUnit);
  EXPECT_EQ(DosQueryFSInfo(0, FSIL_ALLOC, &a, sizeof a), NO_ERROR);  // the current drive
  EXPECT_EQ(DosQueryFSInfo(3, 2, &a, sizeof a), ULONG{ERROR_INVALID_LEVEL});
}

TEST_F(DriveTest, SystemValues) {
  ULONG v[QSV_MAX] = {};
  // Value n lands in v[n - 1], because the range asked for starts at 1.
  ASSERT_EQ(DosQuerySysInfo(1, QSV_MAX, v, sizeof v), NO_ERROR);
  EXPECT_EQ(v[QSV_MAX_PATH_LENGTH - 1], 260u);
  EXPECT_EQ(v[QSV_BOOT_DRIVE - 1], 3u);
  EXPECT_EQ(v[QSV_VERSION_MAJOR - 1], 20u);
  // One byte can't hold a ULONG. The next call fails for another reason: its range runs backwards,
  // from 6 to 5.
  EXPECT_EQ(DosQuerySysInfo(5, 5, v, 1), ULONG{ERROR_BUFFER_OVERFLOW});
  EXPECT_EQ(DosQuerySysInfo(6, 5, v, sizeof v), ULONG{ERROR_INVALID_PARAMETER});
}

// What a restart request does: open the device, send the request, close.
void request_restart() {
  HFILE h;
  ULONG action;
  if (DosOpen("\\DEV\\DOS$", &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
              OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
    return;
  DosDevIOCtl(h, IOCTL_DOS, DOS_RESTART, nullptr, 0, nullptr, nullptr, 0, nullptr);
  DosClose(h);
}

TEST_F(DriveTest, RestartDeviceIsAbsentUnlessEnabled) {
  HFILE h;
  ULONG action;
  EXPECT_EQ(DosOpen("\\DEV\\DOS$", &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                    OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
            ULONG{ERROR_FILE_NOT_FOUND});
  request_restart();  // returns quietly
  SUCCEED();
}

TEST_F(DriveTest, RestartDeviceRefusesOtherRequests) {
  cp_enable_restart_device(true);
  HFILE h;
  ULONG action;
  // A drive letter, forward slashes and small letters still lead to \DEV\DOS$.
  ASSERT_EQ(DosOpen("c:/dev/dos$", &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                    OPEN_ACCESS_READWRITE, nullptr),
            NO_ERROR);
  // Each of the two calls has one wrong part: first the category with the right function, then the
  // reverse. Neither ends the program, so the handle can still be closed.
  EXPECT_EQ(DosDevIOCtl(h, 0x80, DOS_RESTART, nullptr, 0, nullptr, nullptr, 0, nullptr),
            ULONG{ERROR_INVALID_CATEGORY});
  EXPECT_EQ(DosDevIOCtl(h, IOCTL_DOS, 0x01, nullptr, 0, nullptr, nullptr, 0, nullptr),
            ULONG{ERROR_INVALID_FUNCTION});
  EXPECT_EQ(DosClose(h), NO_ERROR);
}

TEST_F(DriveTest, RestartRequestEndsTheProgramWithItsExitCode) {
  cp_enable_restart_device(true);
  // The request ends the process, so it is made in a child process, whose exit code and error
  // output are both compared. A request that returned would fail the test.
  EXPECT_EXIT(request_restart(), ::testing::ExitedWithCode(kRestartExitCode), "restart requested");
}

}  // namespace
}  // namespace pmsfx::testing
