// Installers on emulated drives for the reliability tests: a host folder holding the drive
// folders (C: the boot drive, D:) and an "outside" folder with content of its own that no
// installation may touch, a payload made with the payload writer around archives from the
// ACE encoder, and a record of every message the user would see.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "archive/ace_encoder.h"
#include "common/install_state.h"
#include "common/messages.h"
#include "install/install_log.h"
#include "install/selection.h"
#include "payload/payload_reader.h"
#include "payload/payload_writer.h"
#include "payload/variables.h"
#include "platform/cp/cp.h"
#include "support/ace_archive.h"
#include "support/drives.h"
#include "support/fresh_installation.h"
#include "support/host_files.h"
#include "support/recording_sink.h"
#include "support/tree_snapshot.h"

namespace pmsfx::test {

namespace fs = std::filesystem;

// Package archives as the tests' installers carry them.
inline std::string make_archive(const std::vector<ArchiveEntry>& entries) {
  EncoderOptions options;
  options.dictionary_bits = 16;
  return ace_archive(entries, (41u << 25) | (6u << 21) | (21u << 16) | (12u << 11), options,
                     FILE_ARCHIVED);
}

// The header of a two-package product "Sample" 1.0 (package 0 and one product package).
inline PayloadHeader sample_header() {
  PayloadHeader h;
  h.app_name = "Sample";
  h.app_version = "1.0";
  h.installer_title = "Sample Installer";
  h.default_path = "C:\\APP";
  h.ask_desktop = "yes";
  h.ask_config = "yes";
  h.ask_overwrite = "no";
  h.package_count = 2;
  h.package_names = {"Installer", "Program files"};
  return h;
}

class DriveSandbox : public ::testing::Test, protected pmsfx::test::FreshInstallation {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pmsfx-reliability-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(drive_c() / "OS2" / "INSTALL");
    fs::create_directories(drive_c() / "APP");
    fs::create_directories(drive_d());
    write_file(outside() / "secret.txt", "the user's own file");
    fs::create_directories(outside() / "folder");
    ASSERT_NO_FATAL_FAILURE(map_drives(drive_c(), drive_d()));
    apply_boot_drive(installation(), 'C');
    payload_header = sample_header();
    set_message_title(payload_header.installer_title.c_str());
    set_path(current_installation().install_path, "C:\\APP");
    set_path(current_installation().user_path, "C:\\APP\\USER");
    current_installation().package_selected[1] = 1;
    install_log_close();
    current_installation().state = 1;
    set_message_sink(&messages_);
    before_ = outside_state();
  }

  void TearDown() override {
    EXPECT_EQ(outside_state(), before_) << "the host outside the drive folders changed";
    set_message_sink(nullptr);
    install_log_close();
    close_payload_file();
    cp_set_fault_hook(nullptr);
    cp_reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path drives() const { return root_ / "drives"; }
  fs::path drive_c() const { return drives() / "c"; }
  fs::path drive_d() const { return drives() / "d"; }
  fs::path outside() const { return root_ / "outside"; }
  fs::path log_file() const { return drive_c() / "OS2" / "INSTALL" / "DODODI.LOG"; }

  // Everything under the test's folder except the drive folders.
  std::map<std::string, std::string> outside_state() const {
    return snapshot(root_, {drives(), program()});
  }
  // Where the installer itself is written.
  fs::path program() const { return root_ / "program"; }

  // Writes an installer (a stand-in program image and the payload) and opens it as the
  // program's own file.
  void open_installer(const std::vector<ArchiveEntry>& pages,
                      const std::vector<ArchiveEntry>& files) {
    std::string page_archive = make_archive(pages);
    std::string file_archive = make_archive(files);
    std::vector<PayloadPackage> packages = {
        {static_cast<std::uint32_t>(pages.size()), page_archive},
        {static_cast<std::uint32_t>(files.size()), file_archive}};
    write_file(program() / "setup", "program image\n" + payload_bytes(payload_header, packages));
    ASSERT_TRUE(open_payload_file((program() / "setup").c_str()));
  }

  // The <FileInst> lines of the log, in order.
  std::vector<std::string> logged_files() const {
    std::vector<std::string> files;
    std::string log = read_file(log_file());
    for (std::size_t at = 0; (at = log.find("<FileInst>,", at)) != std::string::npos;) {
      std::size_t end = log.find("\r\n", at);
      files.push_back(log.substr(at + 11, end - at - 11));
      at = end;
    }
    return files;
  }

  fs::path root_;
  RecordingSink messages_;
  std::map<std::string, std::string> before_;
};

}  // namespace pmsfx::test
