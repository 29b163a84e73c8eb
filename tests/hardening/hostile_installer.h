// Installers written byte by byte (the stub, a header, package 0's pages and package 1's
// archive, which may hold any name and may be cut short) and run headless on a sandbox of
// emulated drives, with what the run left behind: the drives tree, CONFIG.SYS, the install
// log and the exit code.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "payload/payload_writer.h"
#include "support/ace_archive.h"
#include "support/host_files.h"
#include "support/log_lines.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace pmsfx::test {

namespace fs = std::filesystem;

inline const std::string kConfigSys = "LIBPATH=.;C:\\OS2\\DLL;\r\nSET PATH=C:\\OS2\r\n";
inline const std::string kLogHead = "[Hostile]\r\n<Version>,1.0\r\n<Start>\r\n";
// The head and the destination of a run into C:\APPS\PROD.
inline const std::string kProdLogHead = kLogHead + "<InstallPath>,C:\\APPS\\PROD\r\n";

// The first page: it registers its window, runs the row's REXX (a syntax error there, such
// as REXX error 40 from a refused call, is said on stdout as "refused 40" and the page goes
// on), chooses the one package and starts the run; done.cmd follows a completed run.
inline std::string install_page(const std::string& setup) {
  return "frame = bk_window_new(HWND_DESKTOP, 'Installing', BK_FCF_TITLEBAR + BK_FCF_SYSMENU)\r\n"
         "call bk_window_show frame\r\n"
         "call inst_setwindow frame\r\n"
         "signal on syntax name refused\r\n" +
         setup +
         "\r\nsignal off syntax\r\n"
         "start:\r\n"
         "call inst_packages\r\n"
         "call inst_start 'done.cmd'\r\n"
         "return\r\n"
         "refused:\r\n"
         "say 'refused' rc\r\n"
         "signal start\r\n";
}
inline const std::string kDonePage =
    "frame = bk_window_new(HWND_DESKTOP, 'Done', BK_FCF_TITLEBAR + BK_FCF_SYSMENU)\r\n"
    "call bk_box_pack_start frame, bk_button_new('Finish', 101), 80, 30, 0, 0, 2\r\n"
    "call bk_window_show frame\r\n"
    "call inst_setbutton 101, 'exit'\r\n"
    "say 'done'\r\n";

// A header with no questions (every ask switch "no") and one installable package.
inline PayloadHeader hostile_header() {
  PayloadHeader h;
  h.app_name = "Hostile";
  h.app_version = "1.0";
  h.installer_title = "Hostile Setup";
  h.default_path = "C:\\APPS\\PROD";
  h.ask_desktop = h.ask_config = h.ask_overwrite = "no";
  h.package_count = 2;
  h.package_names = {"Installer", "Program"};
  return h;
}

// Every file (with its bytes), folder (with "/" at its end) and link ("-> target") below
// root; links are not followed.
inline std::map<std::string, std::string> tree_of(const fs::path& root) {
  std::map<std::string, std::string> tree;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = fs::relative(it->path(), root).string();
    if (it->is_symlink(ec))
      tree[name] = "-> " + fs::read_symlink(it->path(), ec).string();
    else if (it->is_directory(ec))
      tree[name + "/"] = "";
    else
      tree[name] = read_file(it->path());
  }
  return tree;
}

class HostileRun : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(drive("C") / "CONFIG.SYS", kConfigSys);
    fs::create_directories(drive("C") / "OS2" / "INSTALL");
    fs::create_directories(drive("C") / "TEMP");
    fs::create_directories(drive("D"));
    header_ = hostile_header();
  }

  fs::path drive(const char* letter) const { return dir_ / "drives" / letter; }

  // Writes the installer: the stub, header_, the pages and package 1's archive bytes (cut
  // after archive_bytes when given); the section says the archive's whole size.
  fs::path write_installer(const std::string& setup_rexx, const std::string& archive,
                           std::size_t keep = std::string::npos) {
    const std::string pages = ace_archive(
        {{"page1.cmd", install_page(setup_rexx)}, {"done.cmd", kDonePage}}, 0, not_solid(), 0);
    std::string payload = payload_bytes(header_, {{2, pages}, {1, archive}});
    if (keep != std::string::npos) payload.resize(payload.size() - archive.size() + keep);
    fs::path setup = dir_ / "setup";
    fs::copy_file(binary_dir() / "bin" / "pmsfx-stub", setup, fs::copy_options::overwrite_existing);
    std::string bytes = read_file(setup) + payload;
    write_file(setup, bytes);
    fs::permissions(setup, fs::perms::owner_all);
    return setup;
  }

  // Runs the installer headless; a failed run's removal question is answered remove.
  RunResult run(bool remove = true) {
    before_ = tree();
    write_file(dir_ / "steps.rsp", std::string("answer \"Do you wish to delete the files*\" ") +
                                       (remove ? "yes" : "no") + "\nwait run\npress 101\n");
    std::string command =
        "env -u DISPLAY -u PMSFX_DRIVES -u PMSFX_BOOT_DRIVE -u TEMP "
        "TMP='C:\\TEMP' ASAN_OPTIONS=detect_leaks=0 " +
        quote((dir_ / "setup").string()) + " --drives " +
        quote("C=" + drive("C").string() + ",D=" + drive("D").string()) +
        " --boot-drive C --display headless --response " + quote((dir_ / "steps.rsp").string());
    return run_command(command, dir_.path(), 60);
  }

  // The drives tree without the log and CONFIG.SYS, which each row checks byte for byte.
  std::map<std::string, std::string> tree() const {
    std::map<std::string, std::string> t = tree_of(dir_ / "drives");
    t.erase("C/OS2/INSTALL/DODODI.LOG");
    t.erase("C/CONFIG.SYS");
    return t;
  }
  // What the run added to the drives tree (folders end in "/").
  std::map<std::string, std::string> added() const {
    std::map<std::string, std::string> now = tree(), more;
    for (const auto& [name, bytes] : now) {
      auto it = before_.find(name);
      if (it == before_.end() || it->second != bytes) more[name] = bytes;
    }
    return more;
  }
  // Everything of the drives tree that was there before is still there, unchanged.
  void expect_nothing_lost() const {
    std::map<std::string, std::string> now = tree();
    for (const auto& [name, bytes] : before_) {
      auto it = now.find(name);
      EXPECT_TRUE(it != now.end() && it->second == bytes) << name << " was lost or changed";
    }
  }

  // What a run that got to write below C:\APPS\PROD left: its folders, their log lines and
  // then added and logged; a completed run (exit 0) also added config_line to CONFIG.SYS,
  // keeping the old file as CONFIG.NST, and logged that.
  void expect_traces(int exit_code, std::map<std::string, std::string> added,
                     const std::vector<std::string>& logged, const std::string& config_line) const {
    added["C/APPS/"] = "";
    added["C/APPS/PROD/"] = "";
    std::string log_text = kProdLogHead + "<NewDir>,C:\\APPS\r\n<NewDir>,C:\\APPS\\PROD\r\n";
    for (const std::string& line : logged) log_text += line + "\r\n";
    if (exit_code == 0) {
      added["C/CONFIG.NST"] = kConfigSys;
      log_text += "<CFAddLine>,C:\\CONFIG.SYS," + config_line + "\r\n<Completed>\r\n";
      EXPECT_EQ(config_sys(), kConfigSys + config_line + "\r\n");
    } else {
      EXPECT_EQ(config_sys(), kConfigSys);
    }
    EXPECT_EQ(this->added(), added);
    EXPECT_EQ(log(), log_text);
  }

  std::string config_sys() const { return read_file(drive("C") / "CONFIG.SYS"); }
  std::string log() const { return read_file(drive("C") / "OS2" / "INSTALL" / "DODODI.LOG"); }

  TempDir dir_{"pmsfx-hardening"};
  PayloadHeader header_;
  std::map<std::string, std::string> before_;
};

}  // namespace pmsfx::test
