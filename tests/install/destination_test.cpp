// Destination files and directories: parents, directory entries, replacing, the joining
// rule of logged paths and the failures, with the question answered by ask_overwrite "no".
#include "install/destination.h"

#include "common/install_state.h"
#include "install/installer_engine.h"
#include "install/kept_files.h"
#include "install_test_support.h"
#include "support/recording_sink.h"

namespace pmsfx::test {
namespace {

// Runs open_destination and its helpers against drives mapped to host folders, then compares three
// results: the files on the host, the exact bytes of the install log and the message texts. A
// typical test calls enter, opens the log, extracts one or more entries, closes the log and
// checks. The run's state, the engine and payload_header are shared by the whole process, so SetUp
// puts them into the state of a running copy and TearDown clears what a failing entry leaves
// behind. A negative result from open_destination means that there is no handle, which holds for a
// directory entry as well as for a failure.
class Destination : public InstallSandbox {
 protected:
  // The base class goes first because it replaces payload_header with a new one, which would drop
  // the "no" set here. APP must exist before a test can make it the current directory.
  void SetUp() override {
    InstallSandbox::SetUp();
    start_copying();
    payload_header.ask_overwrite = "no";
    std::filesystem::create_directories(drive_c() / "APP");
  }
  // Some tests end with state 2 or with the engine's status set. Left in place, that status would
  // make open_destination refuse the entries of a later test.
  void TearDown() override {
    current_installation().state = 0;
    current_installation().abort_reason = 0;
    installer_engine().control().reset();
    InstallSandbox::TearDown();
  }

  // Makes path the install path and the current drive and directory, as the run does.
  void enter(const char* path) {
    // Logged paths are joined to the install path, while relative names open in the current
    // directory. Both must name the same place, or the log would not match the files.
    set_path(current_installation().install_path, path);
    std::string error;
    // Drives are numbered from 1 for A, so 'C' gives 3. The path must begin with a capital drive
    // letter.
    ASSERT_EQ(DosSetDefaultDisk(static_cast<ULONG>(path[0] - 'A' + 1)), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir(path), NO_ERROR);
  }

  // open_destination, then the data written and the handle closed, as the driver does.
  int extract(const char* name, const std::string& data, std::uint32_t attributes = 0) {
    int handle = open_destination(name, attributes);
    // A negative value is no handle, so there is nothing to write or close.
    if (handle >= 0) {
      ULONG written = 0;
      EXPECT_EQ(DosWrite(static_cast<HFILE>(handle), data.data(), static_cast<ULONG>(data.size()),
                         &written),
                NO_ERROR);
      DosClose(static_cast<HFILE>(handle));
    }
    // The handle is closed by now, so callers may only test its sign.
    return handle;
  }

  // Collects the texts of the messages shown during a test. No test passes it on; its existence is
  // enough for texts() to fill.
  RecordingSink messages_;
};

// One row of the joining rule: an entry extracted under an install path, with the log and the host
// file it must give.
struct JoinCase {
  const char* name;
  const char* install_path;
  const char* entry;
  // Compared byte for byte, so the order counts: new directories from the outermost inwards, then
  // the file.
  std::string log;
  const char* host_file;  // relative to the root of the sandbox
};

// GoogleTest finds this by argument type and shows the case's name in a failure instead of the
// bytes of the struct.
void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

// Destination already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class JoiningRule : public Destination, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(JoiningRule, LogsAbsolutePaths) {
  const JoinCase& c = GetParam();
  std::filesystem::create_directories(drive_c() / "APP");
  enter(c.install_path);
  open_log();
  EXPECT_GE(extract(c.entry, "data"), 0);
  install_log_close();
  EXPECT_EQ(log_bytes(), c.log);
  EXPECT_EQ(read_file(root_ / c.host_file), "data");
  EXPECT_TRUE(messages_.texts().empty());
}

// "C:\" already ends in a backslash, so BIN\A.EXE becomes C:\BIN\A.EXE with none added, while
// C:\APP needs one. A name with its own drive ignores the install path. Each missing parent gets
// its own line: SUB1\SUB2\SUB3\F.TXT logs three directories before the file, but not C:\APP, which
// exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoiningRule,
    ::testing::Values(JoinCase{"DriveRoot", "C:\\", "BIN\\A.EXE",
                               "<NewDir>,C:\\BIN\r\n<FileInst>,C:\\BIN\\A.EXE\r\n", "c/BIN/A.EXE"},
                      JoinCase{"Directory", "C:\\APP", "DOC\\X.TXT",
                               "<NewDir>,C:\\APP\\DOC\r\n<FileInst>,C:\\APP\\DOC\\X.TXT\r\n",
                               "c/APP/DOC/X.TXT"},
                      JoinCase{"DirectoryWithBackslash", "C:\\APP\\", "X.TXT",
                               "<FileInst>,C:\\APP\\X.TXT\r\n", "c/APP/X.TXT"},
                      JoinCase{"NameWithDrive", "C:\\APP", "D:\\HOME\\X.TXT",
                               "<NewDir>,D:\\HOME\r\n<FileInst>,D:\\HOME\\X.TXT\r\n",
                               "d/HOME/X.TXT"},
                      JoinCase{"ThreeMissingParents", "C:\\APP", "SUB1\\SUB2\\SUB3\\F.TXT",
                               "<NewDir>,C:\\APP\\SUB1\r\n<NewDir>,C:\\APP\\SUB1\\SUB2\r\n<NewDir>,"
                               "C:\\APP\\SUB1\\SUB2\\SUB3\r\n"
                               "<FileInst>,C:\\APP\\SUB1\\SUB2\\SUB3\\F.TXT\r\n",
                               "c/APP/SUB1/SUB2/SUB3/F.TXT"}),
    [](const auto& info) { return std::string(info.param.name); });

// Needs no sandbox, because the results depend only on the install path and the name; none of
// these files exist.
TEST(LoggedPath, JoinsWithOneBackslash) {
  set_path(current_installation().install_path, "C:\\");
  EXPECT_EQ(logged_path("BIN\\A.EXE"), "C:\\BIN\\A.EXE");
  set_path(current_installation().install_path, "C:\\APP");
  EXPECT_EQ(logged_path("DOC\\X.TXT"), "C:\\APP\\DOC\\X.TXT");
  EXPECT_EQ(logged_path("D:\\HOME\\X.TXT"), "D:\\HOME\\X.TXT");
  // The drive letter alone decides: a name relative to a drive's current directory is returned as
  // it is, without being made absolute.
  EXPECT_EQ(logged_path("D:REL"), "D:REL");
  EXPECT_EQ(logged_path("X"), "C:\\APP\\X");
}

// The entry's "sub1" must find the existing SUB1 although the case differs, so only SUB2 is new.
// The log keeps the entry's spelling and not the one on disk.
TEST_F(Destination, ExistingParentsAreNotLogged) {
  std::filesystem::create_directories(drive_c() / "APP" / "SUB1");
  enter("C:\\APP");
  open_log();
  extract("sub1\\SUB2\\F.TXT", "x");
  install_log_close();
  EXPECT_EQ(log_bytes(),
            "<NewDir>,C:\\APP\\sub1\\SUB2\r\n<FileInst>,C:\\APP\\sub1\\SUB2\\F.TXT\r\n");
}

TEST_F(Destination, DirectoryEntries) {
  std::filesystem::create_directories(drive_c() / "APP" / "OLD");
  write_file(drive_c() / "APP" / "TAKEN", "file");
  enter("C:\\APP");
  open_log();
  // Creating the directory succeeds, yet the result is negative because a directory has no handle
  // to write to.
  EXPECT_LT(open_destination("NEW", FILE_DIRECTORY), 0);
  EXPECT_TRUE(std::filesystem::is_directory(drive_c() / "APP" / "NEW"));
  // FILE_DIRECTORY counts as one bit among others. Unlike an existing parent, an existing
  // directory with its own entry is logged as <NewDir>.
  EXPECT_LT(open_destination("OLD", FILE_DIRECTORY | FILE_ARCHIVED), 0);
  EXPECT_TRUE(messages_.texts().empty());
  // The state is still 1, which tells these two negative results from the failure that follows.
  EXPECT_EQ(current_installation().state, 1);
  // A file already has this name, so the directory cannot be made: a message appears, the state
  // goes to 2 and no line is logged.
  EXPECT_LT(open_destination("TAKEN", FILE_DIRECTORY), 0);
  install_log_close();
  EXPECT_EQ(log_bytes(), "<NewDir>,C:\\APP\\NEW\r\n<NewDir>,C:\\APP\\OLD\r\n");
  EXPECT_EQ(messages_.texts(), std::vector<std::string>{"Could not create directory TAKEN."});
  EXPECT_EQ(current_installation().state, 2);
  EXPECT_EQ(current_installation().abort_reason, 1);
}

// open_log is left out on purpose: parents and files must be written just the same, and no log
// file may appear.
TEST_F(Destination, WithoutLogNothingIsLogged) {
  enter("C:\\APP");
  EXPECT_GE(extract("A\\B.TXT", "b"), 0);
  EXPECT_EQ(read_file(drive_c() / "APP" / "A" / "B.TXT"), "b");
  EXPECT_FALSE(std::filesystem::exists(log_file()));
}

TEST_F(Destination, SingleFileLogsDirectoriesOnly) {
  enter("C:\\APP");
  open_log();
  // In this mode the new parent T is still logged but the file is not, so a removal that follows
  // the log would not delete it.
  installer_engine().set_single_file(true);
  EXPECT_GE(extract("T\\PAGE2.CMD", "say"), 0);
  installer_engine().set_single_file(false);
  install_log_close();
  EXPECT_EQ(log_bytes(), "<NewDir>,C:\\APP\\T\r\n");
}

TEST_F(Destination, NoQuestionWhenAskOverwriteIsNo) {
  // The setting is compared without regard to case.
  for (const char* setting : {"no", "NO", "No"}) {
    SCOPED_TRACE(setting);
    payload_header.ask_overwrite = setting;
    // The old text is longer than the new one, so any bytes left over from it would show in the
    // comparison.
    write_file(drive_c() / "APP" / "X.TXT", "old contents");
    enter("C:\\APP");
    EXPECT_GE(extract("X.TXT", "new"), 0);
    EXPECT_EQ(read_file(drive_c() / "APP" / "X.TXT"), "new");
    EXPECT_TRUE(installer_engine().overwrite_all());  // answered All
    // The "no" setting is recorded as the answer All. Unless that is cleared, the next pass would
    // replace the file because of the answer and would not test its own setting.
    installer_engine().set_overwrite_all(false);
  }
  EXPECT_EQ(ask_confirm("Overwrite file \"%s\"?", "X"), kConfirmAll);
}

TEST_F(Destination, OverwriteAllReplacesWithoutQuestion) {
  payload_header.ask_overwrite = "(null)";  // would ask, but All was answered before
  installer_engine().set_overwrite_all(true);
  write_file(drive_c() / "APP" / "X.TXT", "old");
  enter("C:\\APP");
  open_log();
  EXPECT_GE(extract("X.TXT", "new"), 0);
  install_log_close();
  EXPECT_EQ(read_file(drive_c() / "APP" / "X.TXT"), "new");
  // The old file is kept under its hidden name until the run has ended.
  EXPECT_EQ(read_file(drive_c() / "APP" / ".pmsfx-kept.X.TXT"), "old");
  // <FileKept> comes before <FileInst>, so a run killed between the two has already named the file
  // to put back.
  EXPECT_EQ(log_bytes(), "<FileKept>,C:\\APP\\X.TXT\r\n<FileInst>,C:\\APP\\X.TXT\r\n");
}

TEST_F(Destination, ReadOnlyFileCannotBeReplaced) {
  write_file(drive_c() / "APP" / "RO.TXT", "keep");
  enter("C:\\APP");
  FILESTATUS3 info;
  // The attributes are read first and written back with one bit added, so the file's other values
  // stay as they were.
  ASSERT_EQ(DosQueryPathInfo("RO.TXT", FIL_STANDARD, &info, sizeof info), NO_ERROR);
  info.attrFile |= FILE_READONLY;
  ASSERT_EQ(DosSetPathInfo("RO.TXT", FIL_STANDARD, &info, sizeof info, 0), NO_ERROR);
  open_log();
  // With "no" set, no question stands in the way; the read-only attribute alone stops the
  // replacement. The old file stays, and neither <FileKept> nor <FileInst> is logged.
  EXPECT_LT(open_destination("RO.TXT", 0), 0);
  install_log_close();
  EXPECT_EQ(read_file(drive_c() / "APP" / "RO.TXT"), "keep");
  EXPECT_EQ(
      messages_.texts(),
      std::vector<std::string>{"Could not delete file or directory: \"RO.TXT\" Access denied."});
  EXPECT_EQ(log_bytes(), "");
}

// The prefix goes in after the last backslash or drive colon, so the kept file stays in the folder
// of the original. For C:X.TXT the colon ends the folder part; a prefix before "C:" would spoil
// the drive.
TEST(KeptName, SameFolderHiddenName) {
  EXPECT_EQ(kept_name("C:\\APP\\X.TXT"), "C:\\APP\\.pmsfx-kept.X.TXT");
  EXPECT_EQ(kept_name("C:X.TXT"), "C:.pmsfx-kept.X.TXT");
  EXPECT_EQ(kept_name("X.TXT"), ".pmsfx-kept.X.TXT");
}

// What the end of a run does with the files it replaced: a removal puts them back, a
// completed run (or No to the removal) deletes them, except where nothing took the old
// file's place.
TEST_F(Destination, ReplacedFilesAreKeptUntilTheRunEnds) {
  enter("C:\\APP");
  const auto app = drive_c() / "APP";
  for (bool removal : {true, false}) {
    SCOPED_TRACE(removal ? "removal" : "completed");
    write_file(app / "X.TXT", "old X");
    write_file(app / "Y.TXT", "old Y");
    open_log();
    EXPECT_GE(extract("X.TXT", "new X"), 0);
    EXPECT_GE(extract("Y.TXT", "new Y"), 0);
    install_log_close();
    // With the new Y gone, nothing has taken the old file's place, so the old Y must come back in
    // both passes. X still has its new file, so its result depends on the pass.
    std::filesystem::remove(app / "Y.TXT");  // the entry that was being written
    EXPECT_EQ(read_file(app / ".pmsfx-kept.X.TXT"), "old X");
    FILESTATUS3 info;
    ASSERT_EQ(DosQueryPathInfo(".pmsfx-kept.X.TXT", FIL_STANDARD, &info, sizeof info), NO_ERROR);
    EXPECT_TRUE(info.attrFile & FILE_HIDDEN);
    if (removal)
      restore_kept_files();
    else
      discard_kept_files();
    EXPECT_EQ(read_file(app / "X.TXT"), removal ? "old X" : "new X");
    EXPECT_EQ(read_file(app / "Y.TXT"), "old Y");
    EXPECT_FALSE(std::filesystem::exists(app / ".pmsfx-kept.X.TXT"));
    EXPECT_FALSE(std::filesystem::exists(app / ".pmsfx-kept.Y.TXT"));
    // The log is opened for appending, so the second pass would otherwise begin with the lines of
    // the first.
    std::filesystem::remove(log_file());
  }
}

// A run killed outright leaves kept files that only the log names; the next run puts each
// one back whose hidden copy is still there.
TEST_F(Destination, KeptFilesOfAKilledRunGoBack) {
  const auto app = drive_c() / "APP";
  write_file(app / ".pmsfx-kept.X.TXT", "old X");
  // The empty file stands for a new X whose writing was cut short. It must give way to the hidden
  // copy.
  write_file(app / "X.TXT", "");
  // Z is named in the log but has no hidden copy, so its <FileKept> line is out of date and the
  // file must not be touched.
  write_file(app / "Z.TXT", "settled earlier");
  write_file(log_file(),
             "[Other]\r\n<Version>,2\r\n<Start>\r\n<FileKept>,C:\\APP\\Z.TXT\r\n"
             "[Sample]\r\n<Version>,1.0\r\n<Start>\r\n<FileKept>,C:\\APP\\X.TXT\r\n"
             "<FileInst>,C:\\APP\\X.TXT\r\n");
  recover_kept_files(current_installation().install_log_path);
  EXPECT_EQ(read_file(app / "X.TXT"), "old X");
  EXPECT_EQ(read_file(app / "Z.TXT"), "settled earlier");
  EXPECT_FALSE(std::filesystem::exists(app / ".pmsfx-kept.X.TXT"));
}

// SUB1 exists as a file and passes without a message of its own. Creating SUB1\SUB2 then fails,
// and the loop over the parents still tries SUB1\SUB2\SUB3, which gives two messages. Failed
// directories are not logged.
TEST_F(Destination, ParentThatCannotBeCreated) {
  write_file(drive_c() / "APP" / "SUB1", "a file where a directory is needed");
  enter("C:\\APP");
  open_log();
  EXPECT_LT(open_destination("SUB1\\SUB2\\SUB3\\F.TXT", 0), 0);
  install_log_close();
  EXPECT_EQ(static_cast<int>(installer_engine().control().status()), 7);
  EXPECT_EQ(messages_.texts(),
            (std::vector<std::string>{"Error while creating directory \"SUB1\\SUB2\".",
                                      "Error while creating directory \"SUB1\\SUB2\\SUB3\"."}));
  EXPECT_EQ(log_bytes(), "");
  EXPECT_EQ(current_installation().state, 2);
}

TEST_F(Destination, RefusesWhileStatusIsSet) {
  enter("C:\\APP");
  // A status set before the call is enough to refuse the entry, even though nothing is wrong with
  // the name or the disk.
  installer_engine().control().set(ArchiveStatus::kCancelled);
  EXPECT_LT(open_destination("A\\B.TXT", 0), 0);
  EXPECT_FALSE(std::filesystem::exists(drive_c() / "APP" / "A" / "B.TXT"));
}

TEST_F(Destination, FileThatCannotBeOpened) {
  enter("C:\\APP");
  // Fails just the creation of files; returning 0 lets other host operations go ahead.
  cp_set_fault_hook(
      [](HostOp op, const std::string&) { return op == HostOp::create ? EACCES : 0; });
  EXPECT_LT(open_destination("X.TXT", 0), 0);
  cp_set_fault_hook(nullptr);
  EXPECT_EQ(messages_.texts(),
            std::vector<std::string>{"Could not create destination file \"X.TXT\"."});
}

// remove_path takes files and empty directories and returns 0 for success. It does not empty a
// directory first: FULL still holds F, so the result is 1 and a message is shown.
TEST_F(Destination, RemovePath) {
  std::filesystem::create_directories(drive_c() / "APP" / "EMPTY");
  std::filesystem::create_directories(drive_c() / "APP" / "FULL");
  write_file(drive_c() / "APP" / "FULL" / "F", "f");
  write_file(drive_c() / "APP" / "FILE", "f");
  enter("C:\\APP");
  EXPECT_EQ(remove_path("FILE"), 0);
  EXPECT_EQ(remove_path("EMPTY"), 0);
  EXPECT_FALSE(std::filesystem::exists(drive_c() / "APP" / "EMPTY"));
  EXPECT_EQ(remove_path("FULL"), 1);
  EXPECT_EQ(messages_.texts(), std::vector<std::string>{
                                   "Could not delete file or directory: \"FULL\" Access denied."});
}

}  // namespace
}  // namespace pmsfx::test
