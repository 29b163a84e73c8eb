// The temporary directory (TMP, TEMP, the boot drive's root) and the restart request.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "install/restart.h"
#include "install/temp_directory.h"
#include "platform/cp/cp.h"
#include "support/fresh_installation.h"

namespace pmsfx {
namespace {

class TempDirectoryTest : public ::testing::Test, protected pmsfx::test::FreshInstallation {
 protected:
  void SetUp() override {
    for (const char* name : {"TMP", "TEMP"}) {
      const char* v = std::getenv(name);
      saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
      ::unsetenv(name);
    }
    char tmpl[] = "/tmp/pmsfx-temp-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    base = tmpl;
    for (const char* d : {"C/TEMP", "D/T", "E/OS2"}) std::filesystem::create_directories(base / d);
    cp_reset();
    std::string error;
    ASSERT_TRUE(cp_set_drive_map("C=" + (base / "C").string() + ",D=" + (base / "D").string() +
                                     ",E=" + (base / "E").string(),
                                 error))
        << error;
    apply_boot_drive(installation(), 'C');
  }
  void TearDown() override {
    for (auto& [name, value] : saved) {
      if (value)
        ::setenv(name, value->c_str(), 1);
      else
        ::unsetenv(name);
    }
    apply_boot_drive(installation(), 'C');
    cp_reset();
    std::filesystem::remove_all(base);
  }
  // "D:\T" from the current drive and its current directory.
  static std::string current() {
    ULONG disk, logical;
    DosQueryCurrentDisk(&disk, &logical);
    BYTE dir[CCHMAXPATH];
    ULONG cb = sizeof dir;
    DosQueryCurrentDir(0, dir, &cb);
    return std::string{static_cast<char>('A' + disk - 1), ':', '\\'} + reinterpret_cast<char*>(dir);
  }
  // Every file and folder on the drives.
  std::set<std::filesystem::path> drive_contents() const {
    std::set<std::filesystem::path> entries;
    for (const auto& e : std::filesystem::recursive_directory_iterator(base))
      entries.insert(e.path());
    return entries;
  }
  // The handle the next DosOpen gets: the lowest one free.
  static HFILE free_handle() {
    HFILE h = 0;
    ULONG action;
    EXPECT_EQ(DosOpen("C:\\PROBE", &h, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    DosClose(h);
    DosDelete("C:\\PROBE");
    return h;
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
  std::filesystem::path base;
};

TEST_F(TempDirectoryTest, ChoosesTmpThenTempThenTheBootDriveRoot) {
  struct Case {
    const char* tmp;
    const char* temp;
    char boot;
    const char* chosen;
    const char* current;
  } cases[] = {
      {"c:\\temp\\", "D:\\T", 'C', "C:\\TEMP", "C:\\TEMP"},  // backslash dropped, upper case
      {nullptr, "D:\\T", 'C', "D:\\T", "D:\\T"},
      {nullptr, nullptr, 'E', "E:\\", "E:\\"},
      {"C:\\", nullptr, 'C', "C:\\", "C:\\"},  // a root keeps its backslash
      {"d:\\t\\", nullptr, 'C', "D:\\T", "D:\\T"},
  };
  for (const Case& c : cases) {
    c.tmp ? ::setenv("TMP", c.tmp, 1) : ::unsetenv("TMP");
    c.temp ? ::setenv("TEMP", c.temp, 1) : ::unsetenv("TEMP");
    apply_boot_drive(installation(), c.boot);
    DosSetDefaultDisk(3);
    DosSetCurrentDir("C:\\");
    enter_temp_directory();
    EXPECT_STREQ(current_installation().temp_directory, c.chosen)
        << (c.tmp ? c.tmp : "(TMP unset)");
    EXPECT_EQ(current(), c.current) << (c.tmp ? c.tmp : "(TMP unset)");
  }
}

TEST_F(TempDirectoryTest, FailedChangesAreIgnored) {
  ASSERT_EQ(DosSetCurrentDir("D:\\T"), NO_ERROR);
  ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);

  ::setenv("TMP", "C:\\MISSING", 1);  // the drive changes, the directory cannot
  enter_temp_directory();
  EXPECT_EQ(current(), "C:\\");

  ::setenv("TMP", "\\TEMP", 1);  // no drive letter: the directory applies to the current drive
  enter_temp_directory();
  EXPECT_STREQ(current_installation().temp_directory, "\\TEMP");
  EXPECT_EQ(current(), "C:\\TEMP");

  ::setenv("TMP", "Q:\\TEMP", 1);  // an unmapped drive
  enter_temp_directory();
  EXPECT_EQ(current(), "C:\\TEMP");

  ::setenv("TMP", "", 1);  // set but empty still counts as set
  ::setenv("TEMP", "D:\\T", 1);
  enter_temp_directory();
  EXPECT_STREQ(current_installation().temp_directory, "");
  EXPECT_EQ(current(), "C:\\TEMP");
}

TEST_F(TempDirectoryTest, OverlongValueIsCutNotOverflowed) {
  std::string value = "c:\\" + std::string(400, 'x');
  ::setenv("TMP", value.c_str(), 1);
  enter_temp_directory();
  EXPECT_EQ(std::string(current_installation().temp_directory), "C:\\" + std::string(256, 'X'));
  EXPECT_EQ(current(), "C:\\");
}

// Without the restart device the request comes back: nothing is said, nothing is written on
// the drives (no file named DOS$ appears), the current directory stays and no handle is left
// open, so the installation can go on as if nothing had been asked.
TEST_F(TempDirectoryTest, RestartWithoutTheDeviceReturnsQuietly) {
  ASSERT_EQ(DosSetCurrentDir("D:\\T"), NO_ERROR);
  ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
  const std::set<std::filesystem::path> before = drive_contents();
  const HFILE next_handle = free_handle();

  ::testing::internal::CaptureStderr();
  restart_system();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  EXPECT_EQ(drive_contents(), before);
  EXPECT_EQ(current(), "D:\\T");
  EXPECT_EQ(free_handle(), next_handle) << "a handle stayed open";
  HFILE device;
  ULONG action;
  EXPECT_EQ(DosOpen("\\DEV\\DOS$", &device, &action, 0, FILE_NORMAL,
                    OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                    OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
            ERROR_FILE_NOT_FOUND)
      << "the device is still absent";
}

TEST_F(TempDirectoryTest, RestartThroughTheDeviceEndsTheProgram) {
  cp_enable_restart_device(true);
  EXPECT_EXIT(restart_system(), ::testing::ExitedWithCode(kRestartExitCode), "restart requested");
}

}  // namespace
}  // namespace pmsfx
