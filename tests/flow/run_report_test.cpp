// What an unattended run tells on stderr: each package as it is copied, a closing summary,
// the file and the system's reason behind a " Write error " box, a boot drive without the
// install log's folder; and the index of the screenshot folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "flow_support.h"

namespace pmsfx::flow {
namespace {

// Two packages (30 and 30 bytes), chosen with Select All; the run's end goes to done.cmd.
Product two_packages(const fs::path& dir) {
  Product product;
  product.package_files["A.TXT"] = std::string(10, 'a');
  product.package_files["B.TXT"] = std::string(20, 'b');
  write_file(dir / "docs" / "C.TXT", std::string(30, 'c'));
  product.more_toml = "\n[[package]]\nname = 'Docs'\nsource = 'docs'\n";
  product.pages["page1.cmd"] = page("Installing", {{258, "Exit Installation"}},
                                    "call inst_setwindow frame\r\n"
                                    "call inst_packages\r\n"
                                    "call inst_start 'done.cmd'\r\n");
  product.pages["done.cmd"] =
      page("Done", {{101, "~Finish"}}, "call inst_setbutton 101, 'exit'\r\n");
  return product;
}

constexpr char kSteps[] =
    "answer \"Do you wish to delete the files*\" yes\n"
    "press 308\npress 313\n"  // the packages dialog: Select All, OK
    "wait run\npress \"Finish\"\n";

struct ReportCase {
  const char* name;
  std::string env;              // PMSFX_FAULT=... and the like
  bool without_install_folder;  // C:\OS2\INSTALL removed
  int code;
  std::vector<std::string> expected;  // lines (or their starts) stderr must hold, in order
};

std::vector<ReportCase> report_cases() {
  return {
      {"a completed run",
       "",
       false,
       0,
       {"pmsfx-stub: package 1 of 2 (Program): 2 files, 100%\n",
        "pmsfx-stub: package 2 of 2 (Docs): 1 file, 100%\n",
        "pmsfx-stub: unattended run ended: 3 files copied (60 bytes), exit code 0\n"}},
      {"a full disk",
       // The head, the destination, A.TXT's log line, data and CRC line, B.TXT's log line
       "PMSFX_FAULT=write:9:ENOSPC",
       false,
       1,
       {"Flow Test:  Write error \n",
        "pmsfx-stub: write error: C:\\APPS\\FLOW\\B.TXT: the disk is full (OS/2 error 112)\n",
        "pmsfx-stub: package 1 of 2 (Program): 1 file, 100%\n",
        "pmsfx-stub: package 2 of 2 (Docs): 0 files, 0%\n",
        "pmsfx-stub: unattended run ended: 1 file copied (10 bytes), exit code 1\n"}},
      {"a read-only disk",
       "PMSFX_FAULT=write:6:EROFS",
       false,
       1,
       {"pmsfx-stub: write error: C:\\APPS\\FLOW\\A.TXT: the disk is write-protected (read-only) "
        "(OS/2 error 19)\n",
        "exit code 1\n"}},
      {"a drive that is not ready",
       "PMSFX_FAULT=create:2:6",  // ENXIO, on the first file after the log
       false,
       1,
       {"Flow Test: Could not create destination file \"A.TXT\".\n",
        "pmsfx-stub: cannot create: C:\\APPS\\FLOW\\A.TXT: the drive is not ready (OS/2 error "
        "21)\n"}},
      {"a boot drive without OS2\\INSTALL",
       "",
       true,
       1,
       {"pmsfx-stub: warning: the boot drive C: has no folder C:\\OS2\\INSTALL, where the install "
        "log "
        "C:\\OS2\\INSTALL\\DODODI.LOG goes; an installation run will fail",
        "Flow Test: Log file \"C:\\OS2\\INSTALL\\DODODI.LOG\" open failed! Installation aborted!\n",
        "pmsfx-stub: cannot open the install log: C:\\OS2\\INSTALL\\DODODI.LOG: the folder does "
        "not exist (OS/2 "
        "error 3)\n",
        "pmsfx-stub: unattended run ended: 0 files copied (0 bytes), exit code 1\n"}},
  };
}

TEST(RunReport, UnattendedRunsSayHowTheyGo) {
  for (const ReportCase& c : report_cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    make_boot_drive(dir.path());
    if (c.without_install_folder) fs::remove_all(dir / "c" / "OS2" / "INSTALL");
    fs::path setup;
    ASSERT_TRUE(build(dir.path(), two_packages(dir.path()), setup));
    write_file(dir / "steps.rsp", kSteps);
    Outcome outcome = run(dir.path(), "./setup",
                          "--drives C=c --boot-drive C --display headless --response steps.rsp",
                          "ASAN_OPTIONS=detect_leaks=0 " + c.env);
    EXPECT_EQ(outcome.code, c.code) << outcome.err;
    std::size_t at = 0;
    for (const std::string& line : c.expected) {
      std::size_t found = outcome.err.find(line, at);
      EXPECT_NE(found, std::string::npos) << "\"" << line << "\" after offset " << at << " in:\n"
                                          << outcome.err;
      if (found != std::string::npos) at = found + line.size();
    }
    if (c.without_install_folder) {
      EXPECT_EQ(outcome.err.rfind("pmsfx-stub: warning: the boot drive C:", 0), 0u)
          << "before anything else";
    }
  }
}

// On a terminal each package's line is redrawn in place as its files are written.
TEST(RunReport, OnATerminalThePackageLineIsRedrawn) {
  TempDir dir;
  make_boot_drive(dir.path());
  fs::path setup;
  ASSERT_TRUE(build(dir.path(), two_packages(dir.path()), setup));
  write_file(dir / "steps.rsp", kSteps);
  const std::string installer =
      "env -u PMSFX_DRIVES -u PMSFX_BOOT_DRIVE -u DISPLAY 'TMP=C:\\TEMP' "
      "ASAN_OPTIONS=detect_leaks=0 ./setup "
      "--drives C=c --boot-drive C --display headless --response steps.rsp";
  // script(1) gives the installer a terminal for its output and copies what it shows.
  const std::string command = "cd " + quote(dir.path().string()) + " && script -qec " +
                              quote(installer) + " /dev/null > tty.txt 2>&1 </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << read_file(dir / "tty.txt");
  const std::string shown = read_file(dir / "tty.txt");
  EXPECT_NE(shown.find("\rpmsfx-stub: package 1 of 2 (Program): 1 file, "), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("\rpmsfx-stub: package 1 of 2 (Program): 2 files, 100%\r\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("\rpmsfx-stub: package 2 of 2 (Docs): 1 file, 100%\r\n"), std::string::npos)
      << shown;
}

TEST(RunReport, TheScreenshotFolderHasAnIndex) {
  TempDir dir;
  make_boot_drive(dir.path());
  fs::path setup;
  ASSERT_TRUE(build(dir.path(), two_packages(dir.path()), setup));
  write_file(dir / "steps.rsp", kSteps);
  Outcome outcome =
      run(dir.path(), "./setup",
          "--drives C=c --boot-drive C --display headless --response steps.rsp --screenshots shots",
          "ASAN_OPTIONS=detect_leaks=0");
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  std::vector<std::string> pictures;
  for (const auto& e : fs::directory_iterator(dir / "shots"))
    if (e.path().extension() == ".png") pictures.push_back(e.path().filename().string());
  std::sort(pictures.begin(), pictures.end());
  const std::string index = read_file(dir / "shots" / "index.txt");
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < index.size();) {
    std::size_t end = index.find('\n', start);
    lines.push_back(index.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), pictures.size()) << index;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].substr(0, lines[i].find('\t')), pictures[i])
        << "one line per picture, in order";
    EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), '\t'), 3) << lines[i];
  }
  // The first page opens the packages dialog before it is pictured itself.
  EXPECT_EQ(lines[0], "0001-dialog-1.png\tpage1.cmd\tPackages to Install\tdialog");
  EXPECT_EQ(lines[1], "0001-dialog-2.png\tpage1.cmd\tInstalling\tpage");
  EXPECT_NE(index.find("-page-1.png\tdone.cmd\tDone\tpage\n"), std::string::npos) << index;
}

}  // namespace
}  // namespace pmsfx::flow
