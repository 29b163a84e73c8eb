// Installers for the page-flow tests: page scripts written here, packed by the builder, and
// run as a user starts them or opened in this process.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "installer_builder.h"
#include "support/fake_stub.h"
#include "support/host_files.h"
#include "support/temp_dir.h"

namespace pmsfx::flow {

namespace fs = std::filesystem;

using test::binary_dir;
using test::quote;
using test::read_file;
using test::write_file;

// A folder of its own, open to all so that a test may run the installer as another user.
class TempDir : public test::TempDir {
 public:
  TempDir() : test::TempDir("pmsfx-flow", true) {}
};

// What goes into an installer: the product section's lines and package 0's pages; more
// TOML (packages, records) may follow.
struct Product {
  std::string name = "Flow";
  std::string version = "1.0";
  std::string title = "Flow Test";
  std::string default_path = "C:\\APPS\\FLOW";
  std::map<std::string, std::string> pages;
  std::string more_toml;
  std::map<std::string, std::string> package_files;  // files of package 1, if any
  bool stored = false;  // every entry stored, so that a test can find a file's bytes
};

// TOML literal strings hold anything but a single quote and line ends.
inline std::string toml_text(const std::string& text) { return "'" + text + "'"; }

// Builds dir/setup from product with the real stub; false (with a test failure) on error.
inline bool build(const fs::path& dir, const Product& product, fs::path& installer,
                  const fs::path& stub = binary_dir() / "bin" / "pmsfx-stub") {
  for (const auto& [name, text] : product.pages) write_file(dir / "pages" / name, text);
  std::string toml = "[product]\nname = " + toml_text(product.name) +
                     "\nversion = " + toml_text(product.version) +
                     "\ntitle = " + toml_text(product.title) +
                     "\ndefault_path = " + toml_text(product.default_path) + "\npages = 'pages'\n";
  if (!product.package_files.empty()) {
    for (const auto& [name, text] : product.package_files) write_file(dir / "files" / name, text);
    toml += "\n[[package]]\nname = 'Program'\nsource = 'files'\n";
  }
  toml += product.more_toml;
  write_file(dir / "product.toml", toml);
  build::BuildSettings settings;
  settings.product = dir / "product.toml";
  settings.output = dir / "setup";
  settings.stub = stub;
  settings.quiet = true;
  settings.stored = product.stored;
  // The flow tests run any page, broken ones too, and products of pages alone.
  settings.check_pages = false;
  settings.require_packages = false;
  build::BuildSummary summary;
  std::string error;
  bool ok = build::build_installer(settings, summary, error);
  EXPECT_TRUE(ok) << error;
  installer = settings.output;
  return ok;
}

// An emulated boot drive C: below dir/c with the folders an installation needs.
inline fs::path make_boot_drive(const fs::path& dir) {
  fs::path c = dir / "c";
  fs::create_directories(c / "OS2" / "INSTALL");
  fs::create_directories(c / "TEMP");
  write_file(c / "CONFIG.SYS", "REM\r\n");
  return c;
}

struct Outcome {
  int code = -1;
  std::string out, err;
};

// Runs the installer in dir with the arguments (already quoted) and TMP=C:\TEMP.
inline Outcome run(const fs::path& dir, const std::string& program, const std::string& args,
                   const std::string& env = "") {
  std::string command = "cd " + quote(dir.string()) +
                        " && env -u PMSFX_DRIVES -u PMSFX_BOOT_DRIVE -u DISPLAY 'TMP=C:\\TEMP' " +
                        env + " " + program + " " + args + " >out.txt 2>err.txt </dev/null";
  int status = std::system(command.c_str());
  Outcome outcome;
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = read_file(dir / "out.txt");
  outcome.err = read_file(dir / "err.txt");
  return outcome;
}

// A page with a window titled title and push buttons (id, text); extra REXX goes after the
// window is shown.
inline std::string page(const std::string& title, const std::map<int, std::string>& buttons,
                        const std::string& extra = "") {
  std::string text =
      "parse arg previous\r\n"
      "frame = bk_window_new(HWND_DESKTOP, '" +
      title +
      "', BK_FCF_TITLEBAR + BK_FCF_SYSMENU)\r\n"
      "row = bk_box_new(BOXHORZ, 2)\r\n"
      "call bk_box_pack_start frame, row, 0, 0, 1, 1, 0\r\n";
  for (const auto& [id, label] : buttons)
    text += "call bk_box_pack_start row, bk_button_new('" + label + "', " + std::to_string(id) +
            "), 80, 30, 0, 0, 2\r\n";
  text +=
      "call bk_window_set_pos_size frame, 20, 20, 400, 120\r\n"
      "call bk_window_show frame\r\n" +
      extra;
  return text;
}

// A page that registers its window, chooses the packages and starts the run, which leads to
// done.cmd.
inline std::string installing_page() {
  return page("Installing", {{258, "Exit Installation"}},
              "call inst_setwindow frame\r\n"
              "call inst_packages\r\n"
              "call inst_start 'done.cmd'\r\n");
}

// The page after a completed run: it says "done", and Finish leads to exit.
inline std::string done_page() {
  return page("Done", {{101, "~Finish"}},
              "call inst_setbutton 101, 'exit'\r\n"
              "say 'done'\r\n");
}

}  // namespace pmsfx::flow
