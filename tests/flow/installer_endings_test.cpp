// Every way a built installer ends, run as a user starts it: signals at each point where it
// waits or works, headless runs that can go no further, an error box outside a run, a
// reinstall that fails and is removed, the packager's diagnostics and a read-only CONFIG.SYS.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "flow_support.h"

namespace pmsfx::flow {
namespace {

using namespace std::chrono_literals;

// Headless, a notice goes to stderr at once (and closes itself).
const char kReady[] = "call inst_mesg 'ready'\r\n";

// Next, wait for the run, Finish; every question answered Yes or All.
const char kInstallSteps[] =
    "answer \"Overwrite file *\" all\n"
    "answer \"Do you wish to add the required entries*\" yes\n"
    "answer \"Do you wish to delete the files*\" yes\n"
    "press 101\nwait run\npress \"Finish\"\n";

class InstallerEndingsTest : public ::testing::Test {
 protected:
  void SetUp() override { make_boot_drive(dir_.path()); }

  void install(const Product& product) { ASSERT_TRUE(build(dir_.path(), product, setup_)); }
  void response(const std::string& steps) { write_file(dir_ / "steps.rsp", steps); }

  static std::string options() { return "--drives C=c --boot-drive C --display headless"; }

  Outcome start(const std::string& more, const std::string& env = "") {
    return run(dir_.path(), "./setup", options() + " " + more,
               "ASAN_OPTIONS=detect_leaks=0 " + env);
  }

  // Starts the installer, waits until a page has said "ready" on stderr, sends the signal
  // and returns how the installer ended.
  Outcome signal_when_ready(int signal_number, const std::string& more,
                            const std::string& ready = "Flow Test: ready",
                            const std::string& env = "") {
    std::string command = "cd " + quote(dir_.path().string()) +
                          " && exec env -u DISPLAY 'TMP=C:\\TEMP' PMSFX_RESPONSE_TIMEOUT=30 "
                          "ASAN_OPTIONS=detect_leaks=0 " +
                          env + " ./setup " + options() + " " + more +
                          " >out.txt 2>err.txt </dev/null";
    std::filesystem::remove(dir_ / "err.txt");
    pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    Outcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (read_file(dir_ / "err.txt").find(ready) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "never ready: " << read_file(dir_ / "err.txt");
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
    kill(pid, signal_number);
    // Once ready nothing is going on: the end must not wait for anything.
    std::thread killer([pid] {
      std::this_thread::sleep_for(10s);
      kill(pid, SIGKILL);
    });
    int status = 0;
    waitpid(pid, &status, 0);
    killer.detach();
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = read_file(dir_ / "out.txt");
    outcome.err = read_file(dir_ / "err.txt");
    return outcome;
  }

  // Runs the installer with the signal injected right before the first host operation of
  // kind op whose host path contains target (earlier operations of the kind are passed by).
  Outcome signal_at(const std::string& op, const std::string& target, const char* signal_name,
                    const std::string& more) {
    for (int n = 1; n <= 60; ++n) {
      reset_drive();
      Outcome outcome = start(more, "PMSFX_FAULT=" + op + ":" + std::to_string(n) + ":" +
                                        signal_name + " PMSFX_RESPONSE_TIMEOUT=5");
      std::size_t at = outcome.err.find("pmsfx: injected fault: ");
      if (at == std::string::npos) break;
      std::string line = outcome.err.substr(at, outcome.err.find('\n', at) - at);
      if (line.find(target) != std::string::npos) return outcome;
    }
    ADD_FAILURE() << "no " << op << " on " << target;
    return Outcome{};
  }

  void reset_drive() {
    std::filesystem::remove_all(dir_ / "c" / "APPS");
    std::filesystem::remove(dir_ / "c" / "OS2" / "INSTALL" / "DODODI.LOG");
    write_file(dir_ / "c" / "CONFIG.SYS", "REM\r\n");
    std::filesystem::remove(dir_ / "c" / "CONFIG.NST");
  }

  // After a box outside the run (the message on stderr), the install goes on to its end:
  // every page is taken out, every file installed, and the run counts as completed.
  void expect_later_extractions_whole(const std::string& message) {
    response(kInstallSteps);
    Outcome outcome = start("--response steps.rsp");
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "done\n");
    EXPECT_NE(outcome.err.find(message), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("Error unpacking files"), std::string::npos) << outcome.err;
    EXPECT_EQ(read_file(app() / "C.TXT"), "new C\r\n");
  }

  fs::path app() const { return dir_ / "c" / "APPS" / "FLOW"; }
  std::string log() const { return read_file(dir_ / "c" / "OS2" / "INSTALL" / "DODODI.LOG"); }

  TempDir dir_;
  fs::path setup_;
};

// Two files to install, a page that starts the run and a line for CONFIG.SYS, changed
// without a question.
Product installing(const std::string& first_page_extra = "") {
  Product product;
  product.package_files["A.TXT"] = "new A\r\n";
  product.package_files["B.TXT"] = "new B\r\n";
  product.package_files["C.TXT"] = "new C\r\n";
  product.more_toml = "\n[[line]]\npackage = 1\nline = 'SET FLOW=%INSTALLPATH%'\n";
  product.pages["page1.cmd"] = page("Welcome", {{101, "~Next >"}},
                                    "call inst_setbutton 101, 'page2.cmd'\r\n" + first_page_extra);
  product.pages["page2.cmd"] = installing_page();
  product.pages["done.cmd"] = done_page();
  product.pages["README.TXT"] = "Read me.\r\n";
  return product;
}

// Waiting on a page, on a response step, with the viewer open: no question, the program
// ends at once with 128 + the signal.
TEST_F(InstallerEndingsTest, SignalsWhileNothingIsGoingOn) {
  struct Point {
    const char* name;
    std::string page_extra;
  };
  const Point points[] = {
      {"a page and a response step waiting", kReady},
      {"the viewer open", "call inst_viewfile 'README.TXT'\r\n" + std::string(kReady)},
  };
  for (const Point& point : points) {
    install(installing(point.page_extra));
    response("press 999   # never there: the step waits\n");
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
      SCOPED_TRACE(std::string(point.name) + ", signal " + std::to_string(signal_number));
      Outcome outcome = signal_when_ready(signal_number, "--response steps.rsp");
      EXPECT_EQ(outcome.code, 128 + signal_number) << outcome.err;
      EXPECT_EQ(outcome.err.find("Segmentation"), std::string::npos) << outcome.err;
      EXPECT_FALSE(fs::exists(app()));
    }
  }
}

// A question of the end of a run, open headless with nobody to answer it (the program would
// end with 4 after a second): a signal answers it as the rollback needs, without asking.
TEST_F(InstallerEndingsTest, SignalsAtAnOpenQuestion) {
  Product product = installing();
  product.pages["page1.cmd"] = product.pages["page2.cmd"];  // the run starts at once
  install(product);
  std::filesystem::remove(dir_ / "steps.rsp");

  // After a completed run: the files stay, CONFIG.SYS is not changed.
  Outcome completed = signal_when_ready(SIGTERM, "", "Do you wish to add the required entries");
  EXPECT_EQ(completed.code, 128 + SIGTERM) << completed.err;
  EXPECT_EQ(read_file(app() / "A.TXT"), "new A\r\n");
  EXPECT_EQ(read_file(dir_ / "c" / "CONFIG.SYS"), "REM\r\n");
  EXPECT_NE(log().find("<Signal>,SIGTERM\r\n"), std::string::npos) << log();
  EXPECT_EQ(log().find("<CF"), std::string::npos) << log();
  EXPECT_EQ(log().find("<Removed>"), std::string::npos) << log();

  // After a failed run (the log, A.TXT, then B.TXT cannot be created): the removal is done
  // unasked.
  reset_drive();
  Outcome failed = signal_when_ready(SIGHUP, "", "Do you wish to delete the files",
                                     "PMSFX_FAULT=create:3:ENOSPC");
  EXPECT_FALSE(fs::exists(app() / "A.TXT"));
  EXPECT_EQ(failed.code, 128 + SIGHUP) << failed.err;
  EXPECT_NE(failed.err.find("Could not create destination file \"B.TXT\"."), std::string::npos);
  EXPECT_NE(log().find("<Signal>,SIGHUP\r\n<Removed>\r\n<End>\r\n"), std::string::npos) << log();
}

// While the run copies files: SIGINT is the run's "User break" with the removal question;
// SIGTERM and SIGHUP stop it without a question, roll it back and say so in the log. Between
// two extractions outside the run (a file a page takes out) every signal ends the program.
TEST_F(InstallerEndingsTest, SignalsWhileFilesAreTakenOut) {
  install(installing("call inst_grabfile 'README.TXT'\r\n"));
  response(kInstallSteps);
  struct Case {
    const char* signal_name;
    int signal_number;
  };
  for (const Case& c : {Case{"SIGINT", SIGINT}, Case{"SIGTERM", SIGTERM}, Case{"SIGHUP", SIGHUP}}) {
    SCOPED_TRACE(c.signal_name);
    Outcome run = signal_at("write", "/APPS/FLOW/", c.signal_name, "--response steps.rsp");
    if (c.signal_number == SIGINT) {
      EXPECT_EQ(run.code, 1) << run.err;
      EXPECT_NE(run.err.find("User break"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("Do you wish to delete the files that were already copied?"),
                std::string::npos);
      EXPECT_EQ(log().find("<Signal>"), std::string::npos);
    } else {
      EXPECT_EQ(run.code, 128 + c.signal_number) << run.err;
      EXPECT_EQ(run.err.find("Do you wish"), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find("User aborted installation!"), std::string::npos) << run.err;
      EXPECT_NE(log().find(std::string("<Signal>,") + c.signal_name + "\r\n<Removed>\r\n<End>\r\n"),
                std::string::npos)
          << log();
    }
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) EXPECT_FALSE(fs::exists(app() / name));
    EXPECT_EQ(read_file(dir_ / "c" / "CONFIG.SYS"), "REM\r\n");

    Outcome between = signal_at("write", "/TEMP/README.TXT", c.signal_name, "--response steps.rsp");
    EXPECT_EQ(between.code, 128 + c.signal_number) << between.err;
    EXPECT_FALSE(fs::exists(app()));
  }
}

// At the end-of-run steps the files are all copied: the run keeps them, the steps not yet
// taken are not taken, and the program ends with 128 + the signal.
TEST_F(InstallerEndingsTest, ASignalAtTheEndOfARunKeepsTheCopiedFiles) {
  install(installing());
  response(kInstallSteps);
  Outcome outcome = signal_at("create", "PMSFXCFG", "SIGTERM", "--response steps.rsp");
  EXPECT_EQ(outcome.code, 128 + SIGTERM) << outcome.err;
  EXPECT_EQ(outcome.out, "");  // the next page did not run
  EXPECT_EQ(read_file(app() / "A.TXT"), "new A\r\n");
  EXPECT_NE(log().find("<Signal>,SIGTERM\r\n"), std::string::npos);
  EXPECT_EQ(log().find("<Removed>"), std::string::npos);
}

// An error box outside a run (a support file that cannot be written) does not poison later
// extractions or the run's end.
TEST_F(InstallerEndingsTest, AFailedSupportFileLeavesLaterExtractionsWhole) {
  // A folder with something in it where the file should go.
  write_file(dir_ / "c" / "TEMP" / "README.TXT" / "inside", "x");
  install(installing("call inst_grabfile 'README.TXT'\r\n"));
  expect_later_extractions_whole("Access denied.");
}

// A file of package 0 whose CRC is wrong: its box, like any outside a run, changes nothing
// later; with nobody to drive it, the headless program ends with what is on screen.
TEST_F(InstallerEndingsTest, ACrcErrorInPackageZeroChangesNothingLater) {
  const std::string kText = "The read-me, stored as it is: QZJX 0123456789.\r\n";
  Product product = installing("call inst_grabfile 'README.TXT'\r\n");
  product.pages["README.TXT"] = kText;
  product.stored = true;
  install(product);
  std::string bytes = read_file(setup_);
  const std::size_t at = bytes.rfind(kText);
  ASSERT_NE(at, std::string::npos);
  bytes[at + 4] ^= 0x20;
  write_file(setup_, bytes);
  const char kBox[] = "Flow Test: CRC error reading archive!\n";
  expect_later_extractions_whole(kBox);

  reset_drive();
  std::filesystem::remove(dir_ / "steps.rsp");
  Outcome alone = start("");
  EXPECT_EQ(alone.code, 4) << alone.err;
  EXPECT_NE(alone.err.find(kBox), std::string::npos) << alone.err;
  EXPECT_NE(alone.err.find("pmsfx-stub: headless, cannot go on: no response file"),
            std::string::npos)
      << alone.err;
  EXPECT_NE(alone.err.find("\"Welcome\""), std::string::npos) << alone.err;
}

// A reinstall keeps the files it replaces until it has ended: after a failure and Yes to the
// removal they are back, after a completed run they are gone.
TEST_F(InstallerEndingsTest, AFailedReinstallPutsTheReplacedFilesBack) {
  install(installing());
  response(kInstallSteps);
  ASSERT_EQ(start("--response steps.rsp").code, 0);
  write_file(app() / "A.TXT", "the first install's A\r\n");
  fs::permissions(app() / "B.TXT", fs::perms::owner_read | fs::perms::group_read);

  Outcome failed = start("--response steps.rsp");
  EXPECT_EQ(failed.code, 1) << failed.err;
  EXPECT_NE(failed.err.find("Access denied."), std::string::npos);
  EXPECT_NE(log().find("<FileKept>,C:\\APPS\\FLOW\\A.TXT\r\n"), std::string::npos) << log();
  EXPECT_EQ(read_file(app() / "A.TXT"), "the first install's A\r\n");
  EXPECT_EQ(read_file(app() / "B.TXT"), "new B\r\n");
  EXPECT_FALSE(fs::exists(app() / ".pmsfx-kept.A.TXT"));

  fs::permissions(app() / "B.TXT", fs::perms::owner_read | fs::perms::owner_write);
  Outcome completed = start("--response steps.rsp");
  EXPECT_EQ(completed.code, 0) << completed.err;
  EXPECT_EQ(read_file(app() / "A.TXT"), "new A\r\n");
  for (const auto& entry : fs::directory_iterator(app()))
    EXPECT_EQ(entry.path().filename().string().find(".pmsfx-kept."), std::string::npos);
}

// A run killed outright leaves the replaced file under its hidden name, named in the log;
// the next run puts it back before it starts.
TEST_F(InstallerEndingsTest, AKilledReinstallLeavesItsKeptFilesToTheNextRun) {
  install(installing());
  response(kInstallSteps);
  ASSERT_EQ(start("--response steps.rsp").code, 0);
  // What a run killed while it wrote A.TXT leaves: the old file kept, the new one cut short.
  write_file(app() / ".pmsfx-kept.A.TXT", "the first install's A\r\n");
  write_file(app() / "A.TXT", "");
  write_file(dir_ / "c" / "OS2" / "INSTALL" / "DODODI.LOG",
             log() + "[Flow]\r\n<Version>,1.0\r\n<Start>\r\n<FileKept>,C:\\APPS\\FLOW\\A.TXT\r\n");
  // The next run (answered No at the overwrite question) finds A.TXT as it was.
  response(
      "answer \"Overwrite file *\" no\n"
      "answer \"Do you wish to add the required entries*\" yes\n"
      "press 101\nwait run\npress \"Finish\"\n");
  Outcome next = start("--response steps.rsp");
  EXPECT_EQ(next.code, 0) << next.err;
  EXPECT_EQ(read_file(app() / "A.TXT"), "the first install's A\r\n");
  EXPECT_FALSE(fs::exists(app() / ".pmsfx-kept.A.TXT"));
}

// What the packager hears: one line on stderr for each fault of a page, with the page's own
// line numbers; a first page that fails and shows nothing ends with 1, a headless program
// that can go no further with 4 after saying what is on screen.
TEST_F(InstallerEndingsTest, DiagnosticsForThePackager) {
  struct Case {
    const char* name;
    std::string page1;
    std::string steps;
    int code;
    std::vector<std::string> lines;
  };
  Product run_at_once = installing();
  run_at_once.pages["page1.cmd"] = run_at_once.pages["page2.cmd"];
  const Case cases[] = {
      {"a button bound to a page package 0 does not hold",
       page("One", {{101, "Next"}}, "call inst_setbutton 101, 'nopage.cmd'\r\n"),
       "press 101\n",
       4,
       {"pmsfx-stub: nopage.cmd: package 0 holds no such page (the page before it: page1.cmd)\n",
        "pmsfx-stub: headless, cannot go on: the response file is done", "#3 id=101 \"Next\""}},
      {"a REXX error on page 1 before any window",
       "x = 1\r\ny = bk_box_new()\r\n",
       "",
       1,
       {"pmsfx-stub: Error 40 running \"page1.cmd\", line 2: Incorrect call to routine "
        "(y = bk_box_new())\n",
        "pmsfx-stub: page1.cmd: the first page failed and shows no window; the installer ends\n"}},
      {"a syntax error on page 1",
       "x = 1\r\nsay 1 +\r\n",
       "",
       1,
       {"Error 64.1: [Syntax error at line 2]",
        "pmsfx-stub: page1.cmd: the first page failed and shows no window"}},
      {"a REXX error on a page with a window",
       page("One", {}, "y = bk_box_new()\r\n"),
       "",
       4,
       {"pmsfx-stub: Error 40 running \"page1.cmd\", line 7: Incorrect call to routine",
        "pmsfx-stub: headless, cannot go on: no response file"}},
      {"files package 0 does not hold",
       page("One", {}, "call inst_grabfile 'NOFILE.TXT'\r\ncall inst_mleview 'NOTE.TXT', 0\r\n"),
       "",
       4,
       {"pmsfx-stub: page1.cmd: inst_grabfile: package 0 holds no file NOFILE.TXT\n",
        "pmsfx-stub: page1.cmd: inst_mleview: package 0 holds no file NOTE.TXT\n"}},
      {"a question nobody can answer",
       "",
       "",
       4,
       {"pmsfx-stub: headless, cannot go on: no response file and nobody can answer the message "
        "box \"Do you wish to add the required entries to your CONFIG.SYS?\"\nOn screen:\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Product product = run_at_once;
    if (!c.page1.empty()) {
      product = Product{};
      product.pages["page1.cmd"] = c.page1;
    }
    reset_drive();
    install(product);
    std::string more;
    if (!c.steps.empty()) {
      response(c.steps);
      more = "--response steps.rsp";
    } else {
      std::filesystem::remove(dir_ / "steps.rsp");
    }
    Outcome outcome = start(more, "PMSFX_RESPONSE_TIMEOUT=2");
    EXPECT_EQ(outcome.code, c.code) << outcome.err;
    for (const std::string& line : c.lines)
      EXPECT_NE(outcome.err.find(line), std::string::npos) << line << "\nin:\n" << outcome.err;
  }
}

// Headless with nobody to answer the overwrite question: the program says which question is
// open and ends with 4.
TEST_F(InstallerEndingsTest, AnOverwriteQuestionNobodyCanAnswer) {
  Product product = installing();
  product.pages["page1.cmd"] = product.pages["page2.cmd"];
  install(product);
  write_file(app() / "A.TXT", "old A\r\n");
  Outcome outcome = start("");
  EXPECT_EQ(outcome.code, 4) << outcome.err;
  EXPECT_NE(outcome.err.find("pmsfx-stub: headless, cannot go on: no response file and nobody can "
                             "answer the question \"Overwrite file \"C:\\APPS\\FLOW\\A.TXT\"?\"\n"),
            std::string::npos)
      << outcome.err;
  EXPECT_EQ(read_file(app() / "A.TXT"), "old A\r\n");
}

// A read-only CONFIG.SYS stays as it was, with no backup and no log lines for changes that
// were not made; stderr says why.
TEST_F(InstallerEndingsTest, AReadOnlyConfigSysIsLeftAlone) {
  install(installing());
  response(kInstallSteps);
  fs::permissions(dir_ / "c" / "CONFIG.SYS", fs::perms::owner_read | fs::perms::group_read);
  Outcome outcome = start("--response steps.rsp");
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(read_file(dir_ / "c" / "CONFIG.SYS"), "REM\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "c" / "CONFIG.NST"));
  EXPECT_EQ(log().find("<CF"), std::string::npos) << log();
  EXPECT_NE(outcome.err.find("pmsfx-stub: C:\\CONFIG.SYS is read-only; the installer did not "
                             "change it\n"),
            std::string::npos)
      << outcome.err;
  fs::permissions(dir_ / "c" / "CONFIG.SYS", fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace pmsfx::flow
