// Installers for the run, script function and dialog tests: emulated drives C: (boot) and D:,
// a payload written with the payload writer and the ACE encoder opened as payload_file, and
// the test thread acting as the main thread.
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
#include "install/installer_engine.h"
#include "install/run.h"
#include "install/run_state.h"
#include "install/selection.h"
#include "payload/payload_reader.h"
#include "payload/payload_writer.h"
#include "payload/variables.h"
#include "platform/cp/cp.h"
#include "platform/pm/agent/agent.h"
#include "platform/pm/pm.h"
#include "support/ace_archive.h"
#include "support/drives.h"
#include "support/fresh_installation.h"
#include "support/host_files.h"
#include "support/recording_sink.h"

namespace pmsfx::test {

namespace fs = std::filesystem;

using Entry = ArchiveEntry;

inline std::string encode_archive(const std::vector<Entry>& entries) {
  return ace_archive(entries, 0x52D56000u);
}

// The yes/no questions (PM message boxes) answered by text, No when not listed.
class QuestionAnswers {
 public:
  explicit QuestionAnswers(std::map<std::string, ULONG> answers = {})
      : answers_(std::move(answers)) {
    agent::set_message_box_answerer(
        [this](const agent::MessageBoxInfo& box) -> std::optional<ULONG> {
          std::lock_guard lock(mutex_);
          asked_.push_back(box.text);
          auto it = answers_.find(box.text);
          return it == answers_.end() ? MBID_NO : it->second;
        });
  }
  ~QuestionAnswers() { agent::clear_message_box_answerer(); }
  std::vector<std::string> asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, ULONG> answers_;
  std::vector<std::string> asked_;
};

// Drives C: and D: below a root of their own. A child process of a death test finds the
// parent's root in PMSFX_RUN_TEST_ROOT, so both look at the same files.
class InstallerTest : public ::testing::Test, protected pmsfx::test::FreshInstallation {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* inherited = std::getenv("PMSFX_RUN_TEST_ROOT");
    if (inherited && *inherited) {
      root_ = inherited;
      child_ = true;
    } else {
      char pattern[] = "/tmp/pmsfx-run-test-XXXXXX";
      ASSERT_NE(mkdtemp(pattern), nullptr);
      root_ = pattern;
    }
    fs::create_directories(drive_c() / "OS2" / "INSTALL");
    fs::create_directories(drive_c() / "TEMP");
    fs::create_directories(drive_d());
    std::ofstream(drive_c() / "CONFIG.SYS", std::ios::binary)
        << "LIBPATH=.;C:\\OS2\\DLL\r\nSET PATH=C:\\OS2\r\n";
    ASSERT_NO_FATAL_FAILURE(map_drives(drive_c(), drive_d()));
    setenv("TMP", "C:\\TEMP", 1);
    apply_boot_drive(installation(), 'C');

    header_ = PayloadHeader();
    header_.app_name = "Sample";
    header_.app_version = "1.0";
    header_.installer_title = "Sample Installer";
    header_.default_path = "C:\\APPS\\SAMPLE";
    header_.ask_desktop = header_.ask_config = header_.ask_overwrite = "(null)";
    set_path(current_installation().install_path, "C:\\APPS\\SAMPLE");
    set_path(current_installation().user_path, "C:\\APPS\\SAMPLE");
    installer_engine().control().reset();
    installer_engine().set_overwrite_all(false);
    installer_engine().set_single_file(false);
    reset_slider_length();
    install_log_close();

    anchor_ = WinInitialize(0);
    queue_ = WinCreateMsgQueue(anchor_, 0);
  }

  void TearDown() override {
    join_run_thread();
    WinDestroyMsgQueue(queue_);
    WinTerminate(anchor_);
    install_log_close();
    close_payload_file();
    cp_set_fault_hook(nullptr);
    cp_reset();
    if (!child_) {
      unsetenv("PMSFX_RUN_TEST_ROOT");
      std::error_code ignored;
      fs::remove_all(root_, ignored);
      std::remove(payload_path_.c_str());
    }
  }

  // Writes the payload: package 0 holds pages, packages 1 and up the product. file_counts
  // overrides the section's file count of a package (default: its entries).
  void write_payload(const std::vector<std::vector<Entry>>& packages,
                     std::map<int, std::uint32_t> file_counts = {},
                     std::map<int, std::string> archive_overrides = {}) {
    header_.package_count = static_cast<int>(packages.size());
    std::vector<std::string> archives;
    for (std::size_t i = 0; i < packages.size(); ++i) {
      auto it = archive_overrides.find(static_cast<int>(i));
      archives.push_back(it != archive_overrides.end() ? it->second : encode_archive(packages[i]));
    }
    std::vector<PayloadPackage> sections;
    for (std::size_t i = 0; i < packages.size(); ++i) {
      auto it = file_counts.find(static_cast<int>(i));
      std::uint32_t count =
          it != file_counts.end() ? it->second : static_cast<std::uint32_t>(packages[i].size());
      sections.push_back(PayloadPackage{count, archives[i]});
    }
    payload_path_ = (root_ / "installer.bin").string();
    std::ofstream(payload_path_, std::ios::binary)
        << "stub bytes" << payload_bytes(header_, sections);
    ASSERT_TRUE(open_payload_file(payload_path_.c_str()));
    ASSERT_EQ(load_header(), 1);
  }

  // Lets a death test's child work on this root.
  void share_root() { setenv("PMSFX_RUN_TEST_ROOT", root_.c_str(), 1); }

  fs::path drive_c() const { return root_ / "c"; }
  fs::path drive_d() const { return root_ / "d"; }
  std::string log_bytes() const { return read_file(drive_c() / "OS2" / "INSTALL" / "DODODI.LOG"); }

  // Handles messages on this (the main) thread until done() holds.
  template <class Done>
  void pump_until(Done done) {
    QMSG msg;
    while (!done() && WinGetMsg(anchor_, &msg, NULLHANDLE, 0, 0)) WinDispatchMsg(anchor_, &msg);
  }

  fs::path root_;
  bool child_ = false;
  std::string payload_path_;
  PayloadHeader header_;
  HAB anchor_ = 0;
  HMQ queue_ = 0;
};

}  // namespace pmsfx::test
