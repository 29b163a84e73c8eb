// Injected faults during an uninstall of the sample product: for each kind of host file
// operation, the installed sample is uninstalled once with its first such operation failing,
// once with its second, and so on until the uninstall no longer reaches the point; and once
// killed right before each operation. Whatever fails, CONFIG.SYS is whole (as installed or
// as before the installation), every file left is whole, and the log is truthful: it closes
// the section only when the product is gone, files, desktop objects and CONFIG.SYS lines.
#include <gtest/gtest.h>
#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "support/host_files.h"
#include "support/run_command.h"
#include "support/tree_snapshot.h"

namespace pmsfx::test {
namespace {

namespace fs = std::filesystem;

const std::string kConfigSys = "LIBPATH=.;C:\\OS2\\DLL;\r\nSET PATH=C:\\OS2\r\n";
const char kInstall[] =
    "answer \"Overwrite file *\" all\n"
    "answer \"Do you wish to make WPS items*\" yes\n"
    "answer \"Do you wish to add the required entries*\" yes\n"
    "press 101\ncheck 202\npress 101\nselect 0 \"Drive C:*\"\ntype 302 \"C:\\APPS\\SAMPLE\"\n"
    "press 101\npress 308\npress 313\npress 101\npress 101\nwait run\npress 101\n";
const char kUninstall[] = "answer \"Do you wish to remove *\" yes\n";
const char kUninstalledLine[] = "<Uninstalled>,C:\\APPS\\SAMPLE\r\n";

class UninstallFaults : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/pmsfx-uninstall-faults-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    work_ = pattern;
    RunResult built =
        run_command(quote((binary_dir() / "bin" / "pmsfx-build").string()) + " build " +
                        quote((source_dir() / "examples" / "sample" / "product.toml").string()) +
                        " -q -o " + quote((work_ / "setup").string()),
                    work_, 60);
    ASSERT_EQ(built.code, 0) << built.err;
    write_file(work_ / "install.rsp", kInstall);
    write_file(work_ / "uninstall.rsp", kUninstall);
    fs::create_directories(drives() / "C" / "OS2" / "INSTALL");
    fs::create_directories(drives() / "C" / "TEMP");
    fs::create_directories(drives() / "D");
    write_file(drives() / "C" / "CONFIG.SYS", kConfigSys);
    before_ = snapshot(drives());
    RunResult installed = run("install.rsp", "", false);
    ASSERT_EQ(installed.code, 0) << installed.err;
    installed_ = snapshot(drives());
    fs::copy(drives(), work_ / "installed", fs::copy_options::recursive);
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(work_, ignored);
  }

  static fs::path drives() { return work_ / "drives"; }
  static fs::path c() { return drives() / "C"; }
  static std::string log() { return read_file(c() / "OS2" / "INSTALL" / "DODODI.LOG"); }
  static std::string entry(const std::map<std::string, std::string>& tree, const std::string& key) {
    auto it = tree.find(key);
    return it == tree.end() ? std::string() : it->second;
  }

  // One run of the sample installer on the drives (back as installed first, for an
  // uninstall) with the fault setting.
  static RunResult run(const char* response, const std::string& fault, bool uninstall,
                       bool restore = true) {
    if (uninstall && restore) {
      std::error_code ignored;
      fs::remove_all(drives(), ignored);
      fs::copy(work_ / "installed", drives(), fs::copy_options::recursive);
    }
    std::string cmd =
        "cd " + quote(work_.string()) +
        " && env -u DISPLAY -u TEMP TMP='C:\\TEMP' PMSFX_RESPONSE_TIMEOUT=2 PMSFX_FAULT=" +
        quote(fault) + " timeout -s KILL 10 ./setup --drives " +
        quote("C=" + c().string() + ",D=" + (drives() / "D").string()) +
        " --boot-drive C --display headless --response " + response;
    if (uninstall) cmd += " --uninstall";
    RunResult r = run_command(cmd, work_);
    if (r.code == 137) r.code = -1;  // killed: by the fault, or still running when time was up
    return r;
  }

  static bool fired(const RunResult& r) {
    return r.err.find("pmsfx: injected fault: ") != std::string::npos;
  }

  // What any uninstall, however it ended, must leave.
  void check(const RunResult& r, bool killed) {
    if (killed) {
      EXPECT_EQ(r.code, -1) << "the program ended by itself";
    } else {
      EXPECT_TRUE(r.code == 0 || r.code == 1) << "exit " << r.code;
    }
    const auto now = snapshot(drives());
    const std::string config = read_file(c() / "CONFIG.SYS");
    EXPECT_TRUE(config == kConfigSys || "file:" + config == entry(installed_, "C/CONFIG.SYS"))
        << "CONFIG.SYS:\n"
        << config;
    // Every file of the product left is whole.
    for (const auto& [key, value] : now) {
      if (key.rfind("C/APPS/", 0) == 0) {
        EXPECT_EQ(value, entry(installed_, key)) << key;
      }
    }
    const std::string the_log = log();
    const std::string installed_log = entry(installed_, "C/OS2/INSTALL/DODODI.LOG").substr(5);
    ASSERT_EQ(the_log.compare(0, installed_log.size(), installed_log), 0)
        << "the installation's lines changed";
    if (the_log.find(kUninstalledLine) != std::string::npos) {
      // Closed: the product is gone, the drives as before the installation.
      EXPECT_EQ(config, kConfigSys);
      auto left = now, expected = before_;
      for (auto* tree : {&left, &expected}) {
        tree->erase("C/OS2/INSTALL/DODODI.LOG");
        tree->erase("C/CONFIG.NST");
        // CONFIG.SYS's backups (a set-aside one whose deletion was the fault) and the
        // temporary folder.
        for (auto it = tree->begin(); it != tree->end();)
          it = it->first.rfind("C/TEMP", 0) == 0 || it->first.rfind("C/PMSFXCFG.", 0) == 0
                   ? tree->erase(it)
                   : std::next(it);
      }
      // The desktop store's folder, when its removal was the fault, stays empty.
      if (!left.count("C/OS2/PMSFX/OBJECTS.WPS")) left.erase("C/OS2/PMSFX");
      EXPECT_EQ(left, expected);
      EXPECT_EQ(the_log.size(), installed_log.size() +
                                    std::string("[Sample]\r\n<Version>,1.0\r\n").size() +
                                    std::string(kUninstalledLine).size());
    } else if (!killed) {
      // Not closed: the program said so, and a second uninstall without faults finishes it.
      EXPECT_NE(r.code, 0);
      RunResult again = run("uninstall.rsp", "", true, false);
      ASSERT_EQ(again.code, 0) << again.err;
      EXPECT_NE(log().find(kUninstalledLine), std::string::npos);
      EXPECT_EQ(read_file(c() / "CONFIG.SYS"), kConfigSys);
      EXPECT_FALSE(fs::exists(c() / "APPS"));
    }
  }

  static fs::path work_;
  static std::map<std::string, std::string> before_, installed_;
};

fs::path UninstallFaults::work_;
std::map<std::string, std::string> UninstallFaults::before_;
std::map<std::string, std::string> UninstallFaults::installed_;

TEST_P(UninstallFaults, EveryPointOfTheUninstall) {
  const std::string setting = GetParam();
  const std::string op = setting.substr(0, setting.find(':'));
  const std::string error = setting.substr(setting.find(':') + 1);
  int points = 0;
  for (int n = 1; n <= 500; ++n) {
    const std::string fault = op + ":" + std::to_string(n) + ":" + error;
    RunResult r = run("uninstall.rsp", fault, true);
    if (!fired(r)) break;
    ++points;
    SCOPED_TRACE(fault + "\n" + r.err);
    check(r, error == "SIGKILL");
    if (HasFailure()) break;  // the first fault that breaks a rule is enough to look at
  }
  std::printf("%s: %d injection points walked\n", setting.c_str(), points);
  EXPECT_GT(points, 0);
}

INSTANTIATE_TEST_SUITE_P(Operations, UninstallFaults,
                         ::testing::Values("remove:EACCES", "create:ENOSPC", "write:ENOSPC",
                                           "rename:EIO", "read:EIO", "open_read:EIO",
                                           "any:SIGKILL"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find(':'));
                         });

}  // namespace
}  // namespace pmsfx::test
