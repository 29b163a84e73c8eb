/*
 * Calls start_up on small made-up executables: image bytes followed by a whole payload, by a
 * broken header or by nothing. A good start fills the current installation and the message title.
 * A failed one ends the process with code 1, 2 or 3, so those calls run in child processes through
 * EXPECT_EXIT. The fixture gives each test an empty drive folder and resets the drives, the
 * payload file and the title afterwards.
 */
#include "startup/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../payload/payload_test_util.h"
#include "common/messages.h"
#include "payload/payload_writer.h"
#include "payload/variables.h"
#include "platform/cp/cp.h"
#include "support/fresh_installation.h"

namespace pmsfx {
namespace {

std::string payload_with_path(const std::string& default_path) {
  PayloadHeader header;
  header.installer_title = "Sample Installer";
  header.default_path = default_path;
  header.package_count = 1;
  header.package_names = {"Support"};
  return "program image" + payload_bytes(header, {{0, ""}});
}

class StartUpTest : public ::testing::Test, protected pmsfx::test::FreshInstallation {
 protected:
  void SetUp() override {
    drive_ = test::temp_path("pmsfx-drive");
    std::filesystem::remove(drive_);
    std::filesystem::create_directory(drive_);
    cp_reset();
  }
  void TearDown() override {
    close_payload_file();
    cp_reset();
    set_message_title(nullptr);
    std::filesystem::remove_all(drive_);
  }
  void boot_from(char letter) {
    std::string error;
    ASSERT_TRUE(cp_map_drive(letter, drive_, error)) << error;
    ASSERT_TRUE(cp_set_boot_drive(letter, error)) << error;
  }
  std::string drive_;
};

TEST_F(StartUpTest, DefaultPathTakesTheBootDriveLetter) {
  boot_from('E');
  test::TempFile setup(payload_with_path("C:\\APPS\\SAMPLE"));
  start_up(setup.path().c_str());
  // Just the letter changes: C:\APPS\SAMPLE becomes E:\APPS\SAMPLE when the machine boots from E,
  // and the log path takes the same letter.
  EXPECT_STREQ(current_installation().install_path, "E:\\APPS\\SAMPLE");
  EXPECT_STREQ(current_installation().boot_drive, "E");
  EXPECT_STREQ(current_installation().install_log_path, "E:\\OS2\\INSTALL\\DODODI.LOG");
  EXPECT_STREQ(message_title(), "Sample Installer");
}

TEST_F(StartUpTest, UnreadableExecutableExitsWith1WithoutTitle) {
  // With neither file present the start path comes back, not the fallback.
  EXPECT_EQ(std::string(own_executable_path("/no/such/setup", "/no/such/fallback")),
            "/no/such/setup");
  // The ^ ties the colon to the start of the output, so no title may stand in front of it.
  EXPECT_EXIT(start_up("/no/such/setup"), ::testing::ExitedWithCode(1),
              "^: Could not open SFX archive for reading!\n");
}

TEST_F(StartUpTest, StartPathFallsBackToTheRunningExecutable) {
  // The first name is no file, so the running executable is used; below, an existing file is
  // returned under its own path.
  EXPECT_EQ(std::string(own_executable_path("setup-not-here", "/proc/self/exe")), "/proc/self/exe");
  test::TempFile setup("x");
  EXPECT_EQ(std::string(own_executable_path(setup.path().c_str())), setup.path());
}

TEST_F(StartUpTest, IncompleteHeadersExitWith3) {
  std::string marker = decode_marker_string(kHeaderMarkerEncoded);
  // Four parts closed by a tilde, then sixteen without one. The marker is found in both, so the
  // exit code must be 3 and not the 2 of a missing header.
  for (const std::string& text :
       {std::string("a-b-c-d~"), std::string("a-b-c-d-e-f-g-h-i-j-k-l-m-n-1-x")}) {
    test::TempFile setup("image" + marker + text);
    EXPECT_EXIT(start_up(setup.path().c_str()), ::testing::ExitedWithCode(3),
                "^: Could not load all required variables!\n")
        << text;
  }
}

TEST_F(StartUpTest, NoPayloadExitsWith2) {
  test::TempFile setup(std::string(10000, 'M'));
  EXPECT_EXIT(start_up(setup.path().c_str()), ::testing::ExitedWithCode(2),
              "^: Could not find Rirorurerevuz header in executable.\n");
}

}  // namespace
}  // namespace pmsfx
