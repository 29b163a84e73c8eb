// A sandbox for the install layer's tests: drive C: (the boot drive) and D: mapped to fresh
// host folders, a default header, nothing selected, no install log open.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/install_state.h"
#include "install/install_log.h"
#include "install/installer_engine.h"
#include "install/selection.h"
#include "payload/payload_reader.h"
#include "payload/variables.h"
#include "platform/cp/cp.h"
#include "support/drives.h"
#include "support/fresh_installation.h"
#include "support/host_files.h"

namespace pmsfx::test {

// Lines joined with CR LF, each ended by it.
inline std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// The run's state while it copies files: running, nothing aborted or extracted yet, and no
// overwrite answer given.
inline void start_copying() {
  installer_engine().control().reset();
  installer_engine().set_overwrite_all(false);
  installer_engine().set_single_file(false);
  current_installation().state = 1;
  current_installation().abort_reason = 0;
}

class InstallSandbox : public ::testing::Test, protected pmsfx::test::FreshInstallation {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pmsfx-install-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    std::filesystem::create_directories(drive_c() / "OS2" / "INSTALL");
    std::filesystem::create_directories(drive_d());
    ASSERT_NO_FATAL_FAILURE(map_drives(drive_c(), drive_d()));
    apply_boot_drive(installation(), 'C');
    payload_header = PayloadHeader();
    payload_header.app_name = "Sample";
    payload_header.app_version = "1.0";
    payload_header.installer_title = "Sample Installer";
    payload_header.package_count = 3;
    set_path(current_installation().install_path, "C:\\APP");
    install_log_close();
  }

  void TearDown() override {
    install_log_close();
    cp_set_fault_hook(nullptr);
    cp_reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::filesystem::path drive_c() const { return root_ / "c"; }
  std::filesystem::path drive_d() const { return root_ / "d"; }
  std::filesystem::path log_file() const { return drive_c() / "OS2" / "INSTALL" / "DODODI.LOG"; }

  void open_log() { ASSERT_TRUE(install_log_open(current_installation().install_log_path)); }
  // Everything written to the install log so far.
  std::string log_bytes() const { return read_file(log_file()); }

  std::filesystem::path root_;
};

}  // namespace pmsfx::test
