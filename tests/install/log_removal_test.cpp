// The install log stream and the removal of an aborted run's files.
#include <atomic>

#include "install/install_log.h"
#include "install/run_state.h"
#include "install_test_support.h"
#include "platform/pm/pm.h"

namespace pmsfx::test {
namespace {

// Checks the install log as a stream that appends, and the removal that reads it back to delete
// the files of one section. The removal looks for an application name and version, takes the last
// section that matches and deletes the files its <FileInst> lines name. Each attempt lowers
// payload_file.files_done by one and sends one message to the install window, where counting_proc
// adds to this counter. The counter is shared by the tests, so SetUp sets it to zero.
std::atomic<int> progress_messages{0};

// Counts WM_USER, the message the removal sends for each file it tries to delete, and leaves the
// others to the default procedure.
MRESULT EXPENTRY counting_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER) {
    ++progress_messages;
    return (MRESULT)0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Adds a real window to the sandbox so that progress messages have somewhere to go.
class LogRemoval : public InstallSandbox {
 protected:
  void SetUp() override {
    InstallSandbox::SetUp();
    hab_ = WinInitialize(0);
    // Presentation Manager needs a message queue on the thread before a window can be created.
    hmq_ = WinCreateMsgQueue(hab_, 0);
    ASSERT_TRUE(WinRegisterClass(hab_, "CountProgress", counting_proc, 0, 0));
    // A child of HWND_OBJECT is never shown; it only receives messages.
    window_ = WinCreateWindow(HWND_OBJECT, "CountProgress", "", 0, 0, 0, 10, 10, NULLHANDLE,
                              HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(window_, NULLHANDLE);
    current_installation().install_window = window_;
    progress_messages = 0;
    // The removal counts down, so a start of 10 makes attempts visible: two of them leave 8.
    payload_file.files_done = 10;
  }
  void TearDown() override {
    // The window handle is taken out of the run's state before the window is destroyed, so nothing
    // can send to a dead window. The rest is released in the reverse order of its creation.
    current_installation().install_window = 0;
    WinDestroyWindow(window_);
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
    InstallSandbox::TearDown();
  }

  // Creates each of the files C:\APP\<name>.
  void make_files(std::initializer_list<const char*> names) {
    for (const char* name : names) write_file(drive_c() / "APP" / name, name);
  }
  bool exists(const char* name) const { return std::filesystem::exists(drive_c() / "APP" / name); }

  HAB hab_ = 0;
  HMQ hmq_ = 0;
  HWND window_ = 0;
};

TEST_F(LogRemoval, StreamWritesExactLinesAndAppends) {
  // An older section already in the file must survive, since opening the log appends.
  write_file(log_file(), "[Older]\r\n<Version>,0.9\r\n<Start>\r\n");
  open_log();
  write_log_head("Sample", "1.0");
  install_log_printf("<NewDir>,%s\r\n", "C:\\APP");
  // Each line reaches the file at once, before the stream is closed.
  EXPECT_EQ(log_bytes(),
            "[Older]\r\n<Version>,0.9\r\n<Start>\r\n[Sample]\r\n<Version>,1.0\r\n<Start>\r\n<"
            "NewDir>,C:\\APP\r\n");
  install_log_printf("<Removed>\r\n<End>\r\n");
  install_log_close();
  EXPECT_FALSE(install_log_is_open());
  // Writing without an open log does nothing, so callers need not check first.
  install_log_printf("<FileInst>,%s\r\n", "ignored without a log");
  EXPECT_EQ(log_bytes(),
            "[Older]\r\n<Version>,0.9\r\n<Start>\r\n[Sample]\r\n<Version>,1.0\r\n<Start>\r\n"
            "<NewDir>,C:\\APP\r\n<Removed>\r\n<End>\r\n");
}

// Opening creates the log file but not its directory; with OS2 gone it returns false and no log
// counts as open.
TEST_F(LogRemoval, MissingLogDirectoryFailsToOpen) {
  std::filesystem::remove_all(drive_c() / "OS2");
  EXPECT_FALSE(install_log_open(current_installation().install_log_path));
  EXPECT_FALSE(install_log_is_open());
}

// One log with the name and version to look for, and what must become of the files.
struct RemovalCase {
  const char* name;
  const char* app_name;
  const char* app_version;
  std::string log;
  // Its size is also the expected number of attempts, so every file the log makes the removal try
  // must be listed here.
  std::vector<const char*> removed;
  std::vector<const char*> kept;
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

// Name and version match as substrings with case respected: "Sample" is found in "[Sample Tools]"
// and "1.0" in "11.0". The version must stand on the line right after the header, or the section
// does not count. Once a section is chosen, only <End> or the end of the file stops the reading,
// not another header. That is why CaseSensitive deletes both files: [SAMPLE] is no match, so
// reading starts at the first section and runs on through the second.
const std::vector<RemovalCase> kRemovalCases = {
    {"LastMatchingSectionOnly",
     "Sample",
     "1.0",
     "[Sample]\r\n<Version>,1.0\r\n<Start>\r\n<FileInst>,C:\\APP\\A\r\n"
     "[Sample]\r\n<Version>,1.0\r\n<Start>\r\n<NewDir>,C:\\APP\r\n<FileInst>,C:\\APP\\B\r\n<"
     "Removed>\r\n<End>\r\n",
     {"B"},
     {"A"}},
    {"ApplicationIsSubstring",
     "Sample",
     "1.0",
     "[Sample]\r\n<Version>,1.0\r\n<FileInst>,C:\\APP\\A\r\n[Sample "
     "Tools]\r\n<Version>,11.0\r\n<FileInst>,C:\\APP\\B\r\n",
     {"B"},
     {"A"}},
    {"CaseSensitive",
     "Sample",
     "1.0",
     "[Sample]\r\n<Version>,1.0\r\n<FileInst>,C:\\APP\\A\r\n[SAMPLE]\r\n<Version>,1.0\r\n<FileInst>"
     ",C:\\APP\\B\r\n",
     {"A", "B"},
     {}},
    {"VersionMustFollowHeader",
     "Sample",
     "1.0",
     "[Sample]\r\n<Version>,1.0\r\n<FileInst>,C:\\APP\\A\r\n[Sample]\r\n<Start>\r\n<Version>,1."
     "0\r\n"
     "<FileInst>,C:\\APP\\B\r\n",
     {"A", "B"},
     {}},
    {"OtherVersionNotMatched",
     "Sample",
     "2.0",
     "[Sample]\r\n<Version>,1.0\r\n<FileInst>,C:\\APP\\A\r\n",
     {},
     {"A"}},
    {"EmptyVersionMatchesAny",
     "Sample",
     "",
     "[Sample]\r\n<Version>,1.0\r\n<FileInst>,C:\\APP\\A\r\n[Sample]\r\n<Version>,3.1\r\n<FileInst>"
     ",C:\\APP\\B\r\n",
     {"B"},
     {"A"}},
    {"HeaderAtEndOfFile",
     "Sample",
     "1.0",
     "[Sample]\r\n<Version>,1.0\r\n<FileInst>,C:\\APP\\A\r\n[Sample]",
     {"A"},
     {}},
    {"HeaderLineLastInFile",
     "Sample",
     "1.0",
     "[Sample]\r\n<Version>,1.0\r\n<FileInst>,C:\\APP\\A\r\n[Sample]\r\n",
     {"A"},
     {}},
    {"StopsAtEnd",
     "Sample",
     "1.0",
     "[Sample]\r\n<Version>,1.0\r\n<FileInst>,C:\\APP\\A\r\n<Removed>\r\n<End>\r\n<FileInst>,C:"
     "\\APP\\B\r\n",
     {"A"},
     {"B"}},
    {"LfOnlyAndLastLineWithoutEnd",
     "Sample",
     "1.0",
     "[Sample]\n<Version>,1.0\n<FileInst>,C:\\APP\\A\n<FileInst>,C:\\APP\\B",
     {"A", "B"},
     {}},
    {"OnlyFilesAreDeleted",
     "Sample",
     "1.0",
     "[Sample]\r\n<Version>,1.0\r\n<NewDir>,C:\\APP\\SUB\r\n<CFAddLine>,C:\\CONFIG.SYS,SET X=1\r\n"
     "<WPSFolderAdd>,S,,<WP_DESKTOP>,<S>,\r\n",
     {},
     {"SUB"}},
};

class Removal : public LogRemoval, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(Removal, DeletesFilesOfMatchingSection) {
  const RemovalCase& c = GetParam();
  make_files({"A", "B"});
  // SUB is there for the case that logs a <NewDir>, which must leave the directory in place.
  std::filesystem::create_directories(drive_c() / "APP" / "SUB");
  write_file(log_file(), c.log);
  remove_installed_files(current_installation().install_log_path, c.app_name, c.app_version);
  for (const char* name : c.removed) EXPECT_FALSE(exists(name)) << name;
  for (const char* name : c.kept) EXPECT_TRUE(exists(name)) << name;
  int attempted = static_cast<int>(c.removed.size());
  EXPECT_EQ(payload_file.files_done, 10 - attempted);
  // No message loop runs in this test, so the count must be complete when remove_installed_files
  // returns.
  EXPECT_EQ(progress_messages, attempted);
  EXPECT_EQ(log_bytes(), c.log);  // the log is only read
}

INSTANTIATE_TEST_SUITE_P(Cases, Removal, ::testing::ValuesIn(kRemovalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Neither file exists, but progress follows the attempts and not the successes: 10 - 2 leaves 8,
// with two messages.
TEST_F(LogRemoval, MissingFilesStillCountAsAttempts) {
  write_file(
      log_file(),
      "[Sample]\r\n<Version>,1.0\r\n<FileInst>,C:\\APP\\GONE\r\n<FileInst>,D:\\NOT\\THERE\r\n");
  remove_installed_files(current_installation().install_log_path, "Sample", "1.0");
  EXPECT_EQ(payload_file.files_done, 8);
  EXPECT_EQ(progress_messages, 2);
}

// The path is everything after the first comma. Cut at the second one, it would be C:\APP\A and
// the file would stay.
TEST_F(LogRemoval, PathWithCommaAfterFirstComma) {
  write_file(drive_c() / "APP" / "A,B.TXT", "x");
  write_file(log_file(), "[Sample]\r\n<Version>,1.0\r\n<FileInst>,C:\\APP\\A,B.TXT\r\n");
  remove_installed_files(current_installation().install_log_path, "Sample", "1.0");
  EXPECT_FALSE(std::filesystem::exists(drive_c() / "APP" / "A,B.TXT"));
}

// A log that cannot be read ends the removal before any attempt, so no progress is reported.
TEST_F(LogRemoval, NoLogNoRemoval) {
  make_files({"A"});
  remove_installed_files(current_installation().install_log_path, "Sample", "1.0");
  EXPECT_TRUE(exists("A"));
  EXPECT_EQ(progress_messages, 0);
}

// Goes through an abort in the run's own order: section head, files, closing lines, close,
// removal. The older section has the same name and version, but only the last match is used, so
// OLD stays while NEW1 and NEW2 go.
TEST_F(LogRemoval, AbortedRunWritesClosesAndRemoves) {
  make_files({"OLD"});
  write_file(log_file(), "[Sample]\r\n<Version>,1.0\r\n<Start>\r\n<FileInst>,C:\\APP\\OLD\r\n");
  open_log();
  write_log_head("Sample", "1.0");
  make_files({"NEW1", "NEW2"});
  install_log_printf("<FileInst>,%s\r\n", "C:\\APP\\NEW1");
  install_log_printf("<FileInst>,%s\r\n", "C:\\APP\\NEW2");
  install_log_printf("<Removed>\r\n<End>\r\n");
  install_log_close();
  // Without arguments, the log and the section to look for come from the run's own state.
  remove_installed_files();
  EXPECT_TRUE(exists("OLD"));
  EXPECT_FALSE(exists("NEW1"));
  EXPECT_FALSE(exists("NEW2"));
  EXPECT_EQ(log_bytes(),
            "[Sample]\r\n<Version>,1.0\r\n<Start>\r\n<FileInst>,C:\\APP\\OLD\r\n"
            "[Sample]\r\n<Version>,1.0\r\n<Start>\r\n<FileInst>,C:\\APP\\NEW1\r\n<FileInst>,C:"
            "\\APP\\NEW2\r\n"
            "<Removed>\r\n<End>\r\n");
}

}  // namespace
}  // namespace pmsfx::test
