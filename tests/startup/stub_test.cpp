// The pmsfx-stub program as a user starts it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../payload/payload_test_util.h"
#include "archive/ace_encoder.h"
#include "payload/payload_writer.h"
#include "platform/cp/cp.h"
#include "platform/wps/wps.h"
#include "pmsfx_build_info.h"
#include "startup/version_text.h"
#include "support/ace_archive.h"
#include "support/host_files.h"

namespace pmsfx {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string out, err;
};

// Starts the built stub through a shell in a scratch folder and compares its exit code and its two
// output streams. work_ holds the captured output, the installer if a test makes one, and the
// folder c that the tests map as a drive. A failed assertion in SetUp keeps the test body from
// running.
class StubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* binary_dir = std::getenv("PMSFX_BINARY_DIR");
    ASSERT_NE(binary_dir, nullptr);
    stub_ = fs::path(binary_dir) / "bin" / "pmsfx-stub";
    ASSERT_TRUE(fs::exists(stub_));
    work_ = test::temp_path("pmsfx-stub");
    fs::remove(work_);
    fs::create_directories(work_ / "c");
  }
  void TearDown() override { fs::remove_all(work_); }

  Outcome run(const fs::path& program, const std::string& args) {
    // The cd makes relative arguments such as C=c and close.txt refer to the scratch folder. env
    // -u removes both drive variables, so settings in the shell that runs the tests cannot change
    // the outcome. args stands unquoted and is split into words by the shell.
    std::string command = "cd '" + work_.string() +
                          "' && env -u PMSFX_DRIVES -u PMSFX_BOOT_DRIVE '" + program.string() +
                          "' " + args + " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    Outcome outcome;
    // WEXITSTATUS has a meaning only after a normal exit; other endings give -1, which is no
    // possible exit code.
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = test::read_file(work_ / "out.txt");
    outcome.err = test::read_file(work_ / "err.txt");
    return outcome;
  }
  // A copy of the stub with a payload behind it.
  fs::path make_installer() {
    fs::path setup = work_ / "setup";
    fs::copy_file(stub_, setup);
    PayloadHeader header;
    header.installer_title = "Sample Installer";
    header.default_path = "C:\\APPS\\SAMPLE";
    header.package_count = 1;
    header.package_names = {"Support"};
    // A first page with a window, which the response file in the work folder closes.
    const std::string page =
        "frame = bk_window_new(HWND_DESKTOP, 'Start', BK_FCF_TITLEBAR + BK_FCF_SYSMENU)\r\n"
        "call bk_window_show frame\r\n";
    const std::string archive = test::ace_archive({{"page1.cmd", page}}, 0, test::not_solid(), 0);
    // app keeps the program's bytes and puts the payload behind them. The stream is a temporary
    // that closes at the end of the statement, so the file is complete and no longer open for
    // writing when it is started.
    std::ofstream(setup, std::ios::binary | std::ios::app) << payload_bytes(header, {{1, archive}});
    std::ofstream(work_ / "close.txt") << "close\n";
    // The second start in AnInstallerStartsUpOnTheMappedDrives runs with c as its current
    // directory and looks for the response file there.
    std::ofstream(work_ / "c" / "close.txt") << "close\n";
    fs::permissions(setup, fs::perms::owner_all);
    return setup;
  }
  fs::path stub_, work_;
};

TEST_F(StubTest, HelpAndBadOptions) {
  Outcome help = run(stub_, "--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--drives C=DIR,D=DIR"), std::string::npos);
  Outcome bad = run(stub_, "--bogus");
  EXPECT_EQ(bad.code, 64);
  EXPECT_EQ(bad.err, "pmsfx-stub: unknown option --bogus (see --help)\n");
}

// --version needs no payload, no drives and no display: a packager's first check.
TEST_F(StubTest, VersionNamesTheBuildAndTheLibraries) {
  // The bare stub and an installer must give the same answer, so a payload makes no difference to
  // --version.
  for (const fs::path& program : {stub_, make_installer()}) {
    Outcome version = run(program, "--version");
    EXPECT_EQ(version.code, 0) << program;
    // rfind from position 0 can match only at the very start, which makes this a test of the first
    // line.
    EXPECT_EQ(version.out.rfind("pmsfx-stub " PMSFX_VERSION " (" PMSFX_BUILD_TYPE " build)\n", 0),
              0u)
        << version.out;
    EXPECT_NE(version.out.find("\nRegina " + regina_runtime_version() + ", Cairo "),
              std::string::npos)
        << version.out;
    EXPECT_EQ(version.err, "");
  }
  // If the version could not be determined, the comparison above would still match on both sides;
  // this check rules that out.
  EXPECT_NE(regina_runtime_version(), "unknown");
}

TEST_F(StubTest, AMissingDriveFolderIsABadOption) {
  Outcome outcome = run(stub_, "--drives C=" + (work_ / "missing").string());
  EXPECT_EQ(outcome.code, 64);
  EXPECT_EQ(outcome.err.rfind("pmsfx-stub: ", 0), 0u) << outcome.err;
  // One line feed in all: the cause, whatever its wording, is a single line.
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1);
}

// Otherwise the search would find the program's own copy before the payload's.
TEST_F(StubTest, TheProgramImageHoldsNeitherMarkerInPlainForm) {
  std::string image = test::read_file(stub_);
  // A file that could not be read would give an empty image, and the two searches below would then
  // pass without having looked at anything.
  ASSERT_GT(image.size(), 0u);
  EXPECT_EQ(image.find(decode_marker_string(kHeaderMarkerEncoded)), std::string::npos);
  EXPECT_EQ(image.find(decode_marker_string(kSectionMarkerEncoded)), std::string::npos);
}

TEST_F(StubTest, TheBareStubHasNoPayload) {
  // The drive option is valid, so the program gets beyond the option check and its code 64 and
  // ends at the search for the payload with code 2.
  Outcome outcome = run(stub_, "--drives C=c");
  EXPECT_EQ(outcome.code, 2);
  // Shown headless as a message box without a title.
  EXPECT_EQ(outcome.err, "Could not find Rirorurerevuz header in executable.\n");
}

TEST_F(StubTest, AnInstallerStartsUpOnTheMappedDrives) {
  fs::path setup = make_installer();
  // Two letters may lead to the same folder. With E as the boot drive, the payload's default path
  // on C moves to E.
  Outcome outcome = run(setup, "--drives C=c,E=c --boot-drive E --response close.txt");
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  // Started through a name that is not a file: found through the running executable.
  std::string command = "cd '" + (work_ / "c").string() + "' && PATH='" + work_.string() +
                        "' setup --drives C=. --response close.txt >/dev/null 2>&1";
  // PATH holds just the scratch folder, so the shell finds setup there while the program sees the
  // bare name, which is no file in c. C=. and close.txt are relative to c.
  int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(StubTest, ListObjectsPrintsTheStoreOfTheDrives) {
  cp_reset();
  std::string error;
  ASSERT_TRUE(cp_configure(("C=" + (work_ / "c").string()).c_str(), "C", error)) << error;
  // Creates the object from the test process. The stub runs as a process of its own, so it can
  // learn of the object only through what is stored in the folder that both map as C.
  ASSERT_NE(WinCreateObject("WPFolder", "Sample", "OBJECTID=<SAMPLE_FOLDER>", "<WP_DESKTOP>",
                            CO_REPLACEIFEXISTS),
            0u);
  cp_reset();
  Outcome outcome = run(stub_, "--drives C=c --list-objects");
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  // An object takes one line, with tabs between its id, class, title and location; the closing tab
  // in the pattern shows that the location is matched whole.
  EXPECT_NE(outcome.out.find("<SAMPLE_FOLDER>\tWPFolder\tSample\t<WP_DESKTOP>\t"),
            std::string::npos)
      << outcome.out;
}

}  // namespace
}  // namespace pmsfx
