// Injected faults over a full installation of the sample product: for every kind of host
// file operation, the sample installer runs once with its first such operation failing,
// once with its second, and so on until a run no longer reaches the point. Whatever fails,
// the program ends as the installer's rules say (completed, failed with the files removed,
// or left on its page after telling the user), no file stays cut short, every <FileInst>
// line names a complete file, CONFIG.SYS is never lost, and the removal deletes only what
// the log names.
#include <strings.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>

#include "reliability_support.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace pmsfx::test {
namespace {

const std::string kConfigSys = "LIBPATH=.;C:\\OS2\\DLL;\r\nSET PATH=C:\\OS2\r\n";
const std::string kUserFile = "the user's own notes";

// Every line of the response file answers Yes: replace files, make the desktop objects,
// change CONFIG.SYS, and remove the copied files after a failure.
const char kResponse[] =
    "answer \"Overwrite file *\" all\n"
    "answer \"Do you wish to make WPS items*\" yes\n"
    "answer \"Do you wish to add the required entries*\" yes\n"
    "answer \"Do you wish to delete the files*\" yes\n"
    "press 101\ncheck 202\npress 101\nselect 0 \"Drive C:*\"\ntype 302 \"C:\\APPS\\SAMPLE\"\n"
    "press 101\npress 308\npress 313\npress 101\npress 101\nwait run\npress 101\n";

struct RunOutcome {
  int code = -1;
  std::string err;
  bool fired = false;
};

class FaultWalk : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>("pmsfx-fault-walk");
    work_ = dir_->path();
    std::string cmd = quote((binary_dir() / "bin" / "pmsfx-build").string()) + " build " +
                      quote((source_dir() / "examples" / "sample" / "product.toml").string()) +
                      " -q -o " + quote((work_ / "setup").string()) + " --stub " +
                      quote((binary_dir() / "bin" / "pmsfx-stub").string());
    RunResult built = run_command(cmd, work_);
    ASSERT_EQ(built.code, 0) << built.err;
    write_file(work_ / "unattended.rsp", kResponse);
    // The sample's files by their installed OS/2 names (USERDIR goes to the destination).
    fs::path files = source_dir() / "examples" / "sample" / "files";
    for (auto& e : fs::recursive_directory_iterator(files)) {
      if (!e.is_regular_file()) continue;
      std::string rel = fs::relative(e.path(), files).string();
      rel = rel.substr(rel.find('/') + 1);  // below the package folder
      if (strncasecmp(rel.c_str(), "USERDIR/", 8) == 0) rel = rel.substr(8);
      for (char& c : rel)
        if (c == '/') c = '\\';
      expected_[upper("C:\\APPS\\SAMPLE\\" + rel)] = read_file(e.path());
    }
    // A clean run gives the CONFIG.SYS a completed installation leaves.
    RunOutcome clean = run_installer("");
    ASSERT_EQ(clean.code, 0) << clean.err;
    installed_config_ = read_file(drive() / "CONFIG.SYS");
    ASSERT_NE(installed_config_, kConfigSys);
  }
  static void TearDownTestSuite() { dir_.reset(); }

  static std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  static fs::path drive() { return work_ / "C"; }

  // The host file of an OS/2 path on C:.
  static fs::path host(const std::string& os2) { return host_path(drive(), os2); }

  // A fresh C: and D:, a user's file in the destination, and one run of the installer.
  static RunOutcome run_installer(const std::string& fault) {
    std::error_code ignored;
    fs::remove_all(work_ / "C", ignored);
    fs::remove_all(work_ / "D", ignored);
    fs::create_directories(drive() / "OS2" / "INSTALL");
    fs::create_directories(drive() / "TEMP");
    fs::create_directories(work_ / "D");
    write_file(drive() / "CONFIG.SYS", kConfigSys);
    write_file(drive() / "APPS" / "SAMPLE" / "NOTES.USR", kUserFile);
    std::string cmd =
        "env -u DISPLAY -u TEMP TMP='C:\\TEMP' PMSFX_RESPONSE_TIMEOUT=1 PMSFX_FAULT=" +
        quote(fault) + " " + quote((work_ / "setup").string()) + " --drives " +
        quote("C=" + drive().string() + ",D=" + (work_ / "D").string()) +
        " --boot-drive C --display headless --response " +
        quote((work_ / "unattended.rsp").string());
    RunResult run = run_command(cmd, work_, 5);  // -1: still running when its time was up
    RunOutcome r;
    r.code = run.code;
    r.err = run.err;
    r.fired = r.err.find("pmsfx: injected fault: ") != std::string::npos;
    return r;
  }

  // The <FileInst> paths of the log's last section.
  static std::vector<std::string> logged_files() {
    std::vector<std::string> files;
    std::ifstream in(drive() / "OS2" / "INSTALL" / "DODODI.LOG", std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("[", 0) == 0) files.clear();
      if (line.rfind("<FileInst>,", 0) == 0) files.push_back(line.substr(11));
    }
    return files;
  }

  void check(const std::string& fault, const RunOutcome& r) {
    SCOPED_TRACE(fault + "\n" + r.err);
    // 0 completed; 1 the run failed; 4 the wizard stayed on its page after an error and the
    // response file no longer matched. A wizard that can no longer take its pages out of
    // package 0 after a failed extraction is a failure: the next page is still extracted,
    // so the program never hangs and never loses a page.
    EXPECT_TRUE(r.code == 0 || r.code == 1 || r.code == 4) << "exit " << r.code;
    EXPECT_EQ(r.err.find("package 0 holds no such page"), std::string::npos);
    // 4 comes from a response step that found its page unchanged, not from a program left
    // with nothing to do.
    if (r.code == 4) {
      EXPECT_EQ(r.err.find("headless, cannot go on"), std::string::npos);
    }
    if (r.code != 0) {
      // The user was told: a message box line follows the injected fault.
      std::size_t at = r.err.find("pmsfx: injected fault: ");
      EXPECT_NE(r.err.find("Sample Installer: ", at), std::string::npos);
    }
    for (const auto& [name, bytes] : expected_) {
      fs::path p = host(name);
      if (fs::exists(p)) {
        EXPECT_EQ(read_file(p), bytes) << name << " is cut short";
      }
    }
    std::vector<std::string> logged = logged_files();
    for (const std::string& name : logged) {
      auto it = expected_.find(upper(name));
      ASSERT_NE(it, expected_.end()) << "the log names " << name;
      fs::path p = host(name);
      if (fs::exists(p)) {
        EXPECT_EQ(read_file(p), it->second) << name;
      }
      // After a failed run the removal has deleted what the log names (unless a deletion
      // was the fault).
      if (r.code == 1 && fault.rfind("remove:", 0) != 0 &&
          r.err.find("Do you wish to delete") != std::string::npos) {
        EXPECT_FALSE(fs::exists(p)) << name;
      }
    }
    if (r.code == 0) {
      // A completed run names every file it installed.
      std::set<std::string> named;
      for (const std::string& name : logged) named.insert(upper(name));
      for (const auto& [name, bytes] : expected_) {
        if (fs::exists(host(name))) {
          EXPECT_TRUE(named.count(name)) << name << " is not in the log";
        }
      }
    }
    EXPECT_EQ(read_file(host("C:\\APPS\\SAMPLE\\NOTES.USR")), kUserFile);
    std::string config = read_file(drive() / "CONFIG.SYS");
    EXPECT_TRUE(config == kConfigSys || config == installed_config_) << "CONFIG.SYS:\n" << config;
    if (fs::exists(drive() / "CONFIG.NST")) {
      EXPECT_EQ(read_file(drive() / "CONFIG.NST"), kConfigSys);
    }
  }

  static std::unique_ptr<TempDir> dir_;
  static fs::path work_;
  static std::map<std::string, std::string> expected_;
  static std::string installed_config_;
};

std::unique_ptr<TempDir> FaultWalk::dir_;
fs::path FaultWalk::work_;
std::map<std::string, std::string> FaultWalk::expected_;
std::string FaultWalk::installed_config_;

TEST_P(FaultWalk, EveryPointOfTheInstallation) {
  const std::string setting = GetParam();
  const std::string op = setting.substr(0, setting.find(':'));
  const std::string error = setting.substr(setting.find(':') + 1);
  int points = 0;
  for (int n = 1; n <= 500; ++n) {
    std::string fault = op + ":" + std::to_string(n) + ":" + error;
    RunOutcome r = run_installer(fault);
    if (!r.fired) break;
    ++points;
    check(fault, r);
    if (HasFailure()) break;  // the first fault that breaks a rule is enough to look at
  }
  std::printf("%s: %d injection points walked\n", setting.c_str(), points);
  EXPECT_GT(points, 0);
}

// Killed right before any one file operation of the installation: the log names every
// complete file in the destination (it reaches the system line by line), and CONFIG.SYS is
// whole, old or new. (A file killed between its creation and its log line is empty.)
TEST_F(FaultWalk, KilledAtAnyPoint) {
  int points = 0;
  for (int n = 1; n <= 1000; ++n) {
    std::string fault = "any:" + std::to_string(n) + ":SIGKILL";
    RunOutcome r = run_installer(fault);
    if (!r.fired) break;
    ++points;
    SCOPED_TRACE(fault + "\n" + r.err);
    EXPECT_EQ(r.code, -1) << "the program ended by itself";
    std::set<std::string> named;
    for (const std::string& name : logged_files()) named.insert(upper(name));
    for (const auto& [name, bytes] : expected_) {
      if (fs::exists(host(name)) && read_file(host(name)) == bytes) {
        EXPECT_TRUE(named.count(name)) << name << " is complete but not in the log";
      }
    }
    EXPECT_EQ(read_file(host("C:\\APPS\\SAMPLE\\NOTES.USR")), kUserFile);
    std::string config = read_file(drive() / "CONFIG.SYS");
    EXPECT_TRUE(config == kConfigSys || config == installed_config_) << "CONFIG.SYS:\n" << config;
    if (HasFailure()) break;
  }
  std::printf("SIGKILL: %d points walked\n", points);
  EXPECT_GT(points, 50);
}

// An interrupt while a package's files are written stops the run: the user is told of the
// break and of the failed run, the copied files are removed on request, CONFIG.SYS stays as
// it was and the program ends with 1.
TEST_F(FaultWalk, InterruptedWhileWritingFiles) {
  int points = 0;
  for (int n = 1; n <= 200; ++n) {
    std::string fault = "write:" + std::to_string(n) + ":SIGINT";
    RunOutcome r = run_installer(fault);
    if (!r.fired) break;
    std::size_t at = r.err.find("pmsfx: injected fault: ");
    std::string target = r.err.substr(at, r.err.find('\n', at) - at);
    if (target.find("/APPS/") == std::string::npos) continue;  // not a destination file
    ++points;
    SCOPED_TRACE(fault + "\n" + r.err);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("User break", at), std::string::npos);
    EXPECT_NE(r.err.find("Error unpacking files, Installer may be corrupt!", at),
              std::string::npos);
    for (const auto& [name, bytes] : expected_) EXPECT_FALSE(fs::exists(host(name))) << name;
    EXPECT_EQ(read_file(host("C:\\APPS\\SAMPLE\\NOTES.USR")), kUserFile);
    EXPECT_EQ(read_file(drive() / "CONFIG.SYS"), kConfigSys);
    if (HasFailure()) break;
  }
  std::printf("SIGINT: %d points walked\n", points);
  EXPECT_GT(points, 0);
}

// A termination signal right before any one write: no question, exit 143, and either the
// run was rolled back (its files gone, the log says why) or its copying had completed (every
// file whole); CONFIG.SYS is old or new, never cut short.
TEST_F(FaultWalk, TerminatedAtAnyWrite) {
  int points = 0;
  for (int n = 1; n <= 200; ++n) {
    std::string fault = "write:" + std::to_string(n) + ":SIGTERM";
    RunOutcome r = run_installer(fault);
    if (!r.fired) break;
    ++points;
    SCOPED_TRACE(fault + "\n" + r.err);
    EXPECT_EQ(r.code, 128 + SIGTERM);
    // No question after the signal.
    EXPECT_EQ(r.err.find("Do you wish", r.err.find("pmsfx: injected fault: ")), std::string::npos);
    std::string log = read_file(drive() / "OS2" / "INSTALL" / "DODODI.LOG");
    const bool rolled_back =
        log.find("<Signal>,SIGTERM\r\n<Removed>\r\n<End>\r\n") != std::string::npos;
    for (const auto& [name, bytes] : expected_) {
      if (rolled_back) {
        EXPECT_FALSE(fs::exists(host(name))) << name;
      } else if (fs::exists(host(name))) {
        EXPECT_EQ(read_file(host(name)), bytes) << name;
      }
    }
    EXPECT_EQ(read_file(host("C:\\APPS\\SAMPLE\\NOTES.USR")), kUserFile);
    std::string config = read_file(drive() / "CONFIG.SYS");
    EXPECT_TRUE(config == kConfigSys || config == installed_config_) << "CONFIG.SYS:\n" << config;
    if (HasFailure()) break;
  }
  std::printf("SIGTERM: %d points walked\n", points);
  EXPECT_GT(points, 0);
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultWalk,
                         ::testing::Values("create:ENOSPC", "write:ENOSPC", "mkdir:EACCES",
                                           "rename:EIO", "remove:EACCES", "read:EIO",
                                           "open_read:EIO", "set_info:EPERM"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find(':'));
                         });

}  // namespace
}  // namespace pmsfx::test
