// A built installer run with --display x11 on a private Xvfb and clicked through like a person
// would with xdotool: a message box answered with Enter, a check box, the destination typed
// into the entry field, the installation, Finish. Then the installed files are checked.
//
// The test product (tests/x11/product) lays every page out in 40-pixel rows that fill the
// client, so each control is clicked at a known place.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "xvfb.h"

namespace pmsfx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kBorder = 3, kTitle = 20, kRow = 40;  // dialog border, title bar, page rows

fs::path env_path(const char* name) {
  const char* v = std::getenv(name);
  return v ? fs::path(v) : fs::current_path();
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

class InstallerOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!xvfb_.start(why))
      GTEST_SKIP() << "Xvfb cannot start here, so no live-display run: " << why;
    char pattern[] = "/tmp/pmsfx-x11-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "c" / "OS2" / "INSTALL");
    std::ofstream(dir_ / "c" / "CONFIG.SYS", std::ios::binary)
        << "PROTSHELL=C:\\OS2\\PMSHELL.EXE\r\n";
    fs::path builder = env_path("PMSFX_BINARY_DIR") / "bin" / "pmsfx-build";
    fs::path product = env_path("PMSFX_SOURCE_DIR") / "tests" / "x11" / "product" / "product.toml";
    std::string cmd = test::shell_quote(builder.string()) + " build " +
                      test::shell_quote(product.string()) + " -o " +
                      test::shell_quote((dir_ / "setup").string()) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    xvfb_.stop();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  void start_installer(const std::string& display_name = "") {
    std::string display = "DISPLAY=" + (display_name.empty() ? xvfb_.name() : display_name);
    std::vector<std::string> args = {
        (dir_ / "setup").string(),    "--display",    "x11", "--drives",
        "C=" + (dir_ / "c").string(), "--boot-drive", "C"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_strings = {display, "TMP=C:\\OS2\\INSTALL",
                                            "HOME=" + dir_.string()};
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "DISPLAY=", 8) && std::strncmp(*e, "TMP=", 4) &&
          std::strncmp(*e, "HOME=", 5))
        env_strings.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string err = (dir_ / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  // The visible X windows whose name is exactly `title`, waiting up to 20 s until there are
  // `count` of them.
  std::vector<std::string> windows(const std::string& title, size_t count) {
    std::vector<std::string> found;
    for (int i = 0; i < 200; ++i) {
      found = lines(
          xvfb_.xdotool("search --onlyvisible --name " + test::shell_quote("^" + title + "$")));
      if (found.size() == count) return found;
      std::this_thread::sleep_for(100ms);
    }
    return found;
  }
  std::string window(const std::string& title) {
    std::vector<std::string> w = windows(title, 1);
    return w.size() == 1 ? w[0] : "";
  }

  // Clicks row `row` (from the top) of a page at its middle.
  void click_row(const std::string& w, int row) {
    int y = kBorder + kTitle + row * kRow + kRow / 2;
    xvfb_.xdotool("mousemove --window " + w + " 150 " + std::to_string(y) + " click 1");
  }

  bool wait_exit(int& code) {
    for (int i = 0; i < 300; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  test::Xvfb xvfb_;
  fs::path dir_;
  pid_t pid_ = -1;
};

TEST_F(InstallerOnX11, ClickedThroughItsPagesInstallsTheProduct) {
  start_installer();
  const std::string title = "X11 Test Setup";
  std::string page1 = window(title);
  ASSERT_FALSE(page1.empty()) << "the first page never showed: " << read_file(dir_ / "stderr.txt");

  // Next before agreeing: the page's message box, a top-level X window of its own, which
  // Enter answers as its default button.
  click_row(page1, 2);
  std::vector<std::string> both = windows(title, 2);
  ASSERT_EQ(both.size(), 2u) << "no message box";
  std::string box = both[0] == page1 ? both[1] : both[0];
  xvfb_.xdotool("key --window " + box + " Return");
  ASSERT_EQ(windows(title, 1).size(), 1u) << "the message box stayed";

  // Agree, then replace the destination: the entry field takes the click, the keys and
  // the typing.
  click_row(page1, 0);
  click_row(page1, 1);
  std::string erase = "End";
  for (int i = 0; i < 20; ++i) erase += " BackSpace";
  xvfb_.xdotool("key --window " + page1 + " --delay 10 " + erase);
  xvfb_.xdotool("type --window " + page1 + " --delay 10 " + test::shell_quote("C:\\X11\\DEST"));
  click_row(page1, 2);

  // The installation runs and the last page offers Finish.
  std::string done = window(title + " - Done");
  ASSERT_FALSE(done.empty()) << "the finish page never showed: " << read_file(dir_ / "stderr.txt");
  click_row(done, 0);
  int code = -1;
  ASSERT_TRUE(wait_exit(code)) << "Finish did not end the program";
  EXPECT_EQ(code, 0) << read_file(dir_ / "stderr.txt");

  fs::path dest = dir_ / "c" / "X11" / "DEST";
  EXPECT_EQ(read_file(dest / "XTEST.TXT"), "Installed through the X11 display.\r\n");
  EXPECT_EQ(read_file(dest / "SUB" / "DATA.TXT"), "A file in a folder of its own.\r\n");
  std::string log = read_file(dir_ / "c" / "OS2" / "INSTALL" / "DODODI.LOG");
  EXPECT_NE(log.find("C:\\X11\\DEST\\XTEST.TXT"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(dir_ / "c" / "APPS")) << "the default destination was used";
}

TEST_F(InstallerOnX11, WithoutAnXServerTheInstallerSaysSoAndStops) {
  // A display number far above the ones Xvfb hands out: the number of a server just stopped
  // could be taken at once by another test's server.
  xvfb_.stop();
  start_installer(":31999");
  int code = -1;
  ASSERT_TRUE(wait_exit(code));
  EXPECT_EQ(code, 64);
  EXPECT_NE(read_file(dir_ / "stderr.txt").find("cannot open X display"), std::string::npos)
      << read_file(dir_ / "stderr.txt");
}

}  // namespace
}  // namespace pmsfx
