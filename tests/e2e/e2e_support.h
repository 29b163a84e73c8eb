// The sample installer as a user meets it: built from examples/sample with the built
// pmsfx-build, run as a program on a sandbox of emulated drives, driven by response files.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/log_lines.h"
#include "support/run_command.h"

namespace pmsfx::e2e {

namespace fs = std::filesystem;
using test::append_arg;
using test::binary_dir;
using test::quote;
using test::read_file;
using test::run_command;
using test::RunResult;
using test::source_dir;
using test::write_file;

inline fs::path sample_dir() { return source_dir() / "examples" / "sample"; }

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The CONFIG.SYS every sandbox starts with.
inline const std::string kConfigSys =
    "IFS=C:\\OS2\\HPFS.IFS /CACHE:2048\r\n"
    "LIBPATH=.;C:\\OS2\\DLL;\r\n"
    "SET PATH=C:\\OS2;C:\\OS2\\SYSTEM\r\n"
    "SET TMP=C:\\TEMP\r\n"
    "PROTSHELL=C:\\OS2\\PMSHELL.EXE\r\n";

// The sample's installable files: OS/2 path below the default destination, and where the
// bytes come from in examples/sample/files.
struct SampleFile {
  int package;
  std::string installed;  // relative to the destination
  std::string source;     // relative to examples/sample/files
};
inline const std::vector<SampleFile>& sample_files() {
  static const std::vector<SampleFile> files = {
      {1, "BIN\\SAMPLE.DLL", "program/BIN/SAMPLE.DLL"},
      {1, "BIN\\SAMPLE.EXE", "program/BIN/SAMPLE.EXE"},
      {1, "BIN\\SAMPLED.EXE", "program/BIN/SAMPLED.EXE"},
      {1, "SAMPLE.INI", "program/SAMPLE.INI"},
      {1, "SAMPLE.USR", "program/USERDIR/SAMPLE.USR"},  // USERDIR\SAMPLE.USR goes to user_path
      {2, "MANUAL.TXT", "docs/MANUAL.TXT"},
      {2, "README.TXT", "docs/README.TXT"},
      {3, "EXTRAS\\TIPS.TXT", "extras/EXTRAS/TIPS.TXT"},
  };
  return files;
}

// What the wizard is told, turned into a response file for examples/sample's pages.
struct Wizard {
  std::string drive = "C";                       // drive list item to choose
  std::string destination = "C:\\APPS\\SAMPLE";  // typed over the chooser's text; empty: keep it
  std::vector<int> packages;                     // list items to select; empty: Select All
  bool none = false;                             // Deselect All instead
  std::string overwrite = "all";                 // answer to every overwrite question
  std::string desktop = "yes", config = "yes", remove = "yes";
  std::string more_answers;            // further answer lines (they win over the above)
  std::string finish = "press 101\n";  // steps on the finish page
};

inline std::string response_for(const Wizard& w) {
  std::string r;
  if (!w.overwrite.empty()) r += "answer \"Overwrite file *\" " + w.overwrite + "\n";
  if (!w.desktop.empty()) r += "answer \"Do you wish to make WPS items*\" " + w.desktop + "\n";
  if (!w.config.empty())
    r += "answer \"Do you wish to add the required entries*\" " + w.config + "\n";
  if (!w.remove.empty()) r += "answer \"Do you wish to delete the files*\" " + w.remove + "\n";
  r += w.more_answers;
  r += "press 101\n";                             // welcome: Next
  r += "check 202\npress 101\n";                  // licence: accept, Next
  r += "select 0 \"Drive " + w.drive + ":*\"\n";  // destination: drive, path, Next
  if (!w.destination.empty()) r += "type 302 \"" + w.destination + "\"\n";
  r += "press 101\n";
  if (w.none) {
    r += "press 309\n";
  } else if (w.packages.empty()) {
    r += "press 308\n";
  } else {
    for (int item : w.packages) r += "select 306 " + std::to_string(item) + "\n";
  }
  r += "press 313\npress 101\n";  // packages: OK, Next
  r += "press 101\nwait run\n";   // ready: Install
  r += w.finish;
  return r;
}

// The sample installer, built once per test program into a folder of its own.
inline const fs::path& sample_installer() {
  static fs::path setup = [] {
    fs::path dir = fs::temp_directory_path() / ("pmsfx-e2e-setup-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path out = dir / "setup";
    RunResult r = run_command(quote((binary_dir() / "bin" / "pmsfx-build").string()) + " build " +
                                  quote((sample_dir() / "product.toml").string()) + " -o " +
                                  quote(out.string()),
                              dir, 60);
    EXPECT_EQ(r.code, 0) << r.err;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() / ("pmsfx-e2e-setup-" + std::to_string(getpid())),
                     ec);
    });
    return out;
  }();
  return setup;
}

// A fresh pair of emulated drives: C: (boot drive with OS2\INSTALL, CONFIG.SYS and TEMP) and
// D:, below a temporary folder that goes away with the fixture.
class Sandbox {
 public:
  Sandbox() {
    std::string pattern = (fs::temp_directory_path() / "pmsfx-e2e-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    fs::create_directories(root_ / "C" / "OS2" / "INSTALL");
    fs::create_directories(root_ / "C" / "TEMP");
    fs::create_directories(root_ / "D");
    write_file(root_ / "C" / "CONFIG.SYS", kConfigSys);
  }
  ~Sandbox() {
    std::error_code ec;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }
  const fs::path& root() const { return root_; }
  // Further environment settings for the installer ("NAME=value ...", shell-quoted).
  std::string env;

  // The host file of an OS/2 path such as C:\APPS\SAMPLE\SAMPLE.INI, matching names without
  // regard to case as the drives do; the path as spelled when something does not exist.
  fs::path host(const std::string& os2_path) const {
    return test::host_path(root_ / std::string(1, static_cast<char>(std::toupper(os2_path[0]))),
                           os2_path);
  }
  bool exists(const std::string& os2_path) const {
    std::error_code ec;
    return fs::exists(host(os2_path), ec);
  }
  std::string read(const std::string& os2_path) const { return read_file(host(os2_path)); }

  std::string log() const { return read("C:\\OS2\\INSTALL\\DODODI.LOG"); }
  // The log's sections, each a list of lines, "[Sample]" first.
  std::vector<std::vector<std::string>> log_sections() const {
    std::vector<std::vector<std::string>> sections;
    for (const std::string& line : split_lines(log())) {
      if (!line.empty() && line[0] == '[') sections.emplace_back();
      if (!sections.empty()) sections.back().push_back(line);
    }
    return sections;
  }

  // Runs the sample installer headless with this response file; extra options after it.
  RunResult run(const std::string& response, const std::vector<std::string>& extra = {},
                const fs::path& installer = sample_installer()) const {
    write_file(root_ / "unattended.rsp", response);
    std::string cmd = "env -u DISPLAY -u PMSFX_DRIVES -u PMSFX_BOOT_DRIVE -u TEMP TMP='C:\\TEMP' " +
                      env + quote(installer.string()) + " --drives " +
                      quote("C=" + (root_ / "C").string() + ",D=" + (root_ / "D").string()) +
                      " --boot-drive C --display headless --response " +
                      quote((root_ / "unattended.rsp").string());
    for (const std::string& e : extra) append_arg(cmd, e);
    return run_command(cmd, root_, 90);
  }

  // The desktop objects the drives hold, made by the sample (ids <SAMPLE_...>), as
  // "id|class|title|location|setup" with the listing's escapes undone.
  std::set<std::string> sample_objects() const {
    RunResult r =
        run_command(quote(sample_installer().string()) + " --list-objects --drives " +
                        quote("C=" + (root_ / "C").string() + ",D=" + (root_ / "D").string()) +
                        " --boot-drive C",
                    root_, 30);
    EXPECT_EQ(r.code, 0) << r.err;
    std::set<std::string> objects;
    std::size_t start = 0;
    while (start < r.out.size()) {
      std::size_t end = r.out.find('\n', start);
      std::string line = r.out.substr(start, end - start);
      start = end == std::string::npos ? r.out.size() : end + 1;
      if (line.rfind("<SAMPLE_", 0) != 0) continue;
      std::string plain;
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\t') {
          plain += '|';
        } else if (line[i] == '\\' && i + 1 < line.size()) {
          char c = line[++i];
          plain += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
          plain += line[i];
        }
      }
      objects.insert(plain);
    }
    return objects;
  }

 private:
  fs::path root_;
};

// Modification time of a host file, in seconds.
inline std::time_t mtime_of(const fs::path& p) {
  struct stat st {};
  if (stat(p.c_str(), &st) != 0) return 0;
  return st.st_mtime;
}
inline void set_mtime(const fs::path& p, std::time_t t) {
  struct utimbuf times {
    t, t
  };
  utime(p.c_str(), &times);
}

// The exact objects of a completed install of every package into `dest`.
inline std::set<std::string> expected_objects(const std::string& dest,
                                              const std::set<int>& packages) {
  std::set<std::string> o;
  if (packages.count(1)) {
    o.insert("<SAMPLE_FOLDER>|WPFolder|Sample|<WP_DESKTOP>|;OBJECTID=<SAMPLE_FOLDER>");
    o.insert("<SAMPLE_PROGRAM>|WPProgram|Sample|<SAMPLE_FOLDER>|EXENAME=" + dest +
             "\\BIN\\SAMPLE.EXE;OBJECTID=<SAMPLE_PROGRAM>;STARTUPDIR=" + dest);
    // The shadow and the URL object live in the folder, which package 1 makes.
    if (packages.count(2))
      o.insert("<SAMPLE_README>|WPShadow|Read me|<SAMPLE_FOLDER>|SHADOWID=" + dest +
               "\\README.TXT;OBJECTID=<SAMPLE_README>;");
    if (packages.count(3))
      o.insert(
          "<SAMPLE_URL>|WPUrl|Sample on the "
          "web|<SAMPLE_FOLDER>|OBJECTID=<SAMPLE_URL>;URL=http://www.example.com/sample/;");
  }
  return o;
}

}  // namespace pmsfx::e2e
