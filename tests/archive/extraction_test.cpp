// The extraction driver against installers' payloads on emulated drives: paths, the name
// filter, progress notifications, time stamps, single-file extractions and every failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <span>
#include <thread>

#include "../install/install_test_support.h"
#include "ace_test_util.h"
#include "archive/ace_encoder.h"
#include "common/install_state.h"
#include "install/destination.h"
#include "install/installer_engine.h"
#include "install/run_state.h"
#include "install/temp_directory.h"
#include "payload/payload_writer.h"
#include "support/ace_archive.h"
#include "support/recording_sink.h"

namespace pmsfx::test {
namespace {

// 21 June 2021, 12:34:56.
constexpr std::uint32_t kStamp =
    (41u << 25) | (6u << 21) | (21u << 16) | (12u << 11) | (34u << 5) | 28u;

// Packs the entries into one archive under the stamp kStamp. It is solid by default; the tests
// that pick out one file by name pass false.
std::string encode(const std::vector<ArchiveEntry>& entries, bool solid = true) {
  EncoderOptions options;
  options.solid = solid;
  return ace_archive(entries, kStamp, options);
}

// Fixture for extractions onto an emulated drive C:. C:\APP is the current directory, so relative
// entry names land there, and C:\TEMP is the temporary directory. The installation state and the
// engine live outside the fixture and outlast a test, which is why SetUp gives the state its start
// value and TearDown puts both back.
class Extraction : public InstallSandbox {
 protected:
  void SetUp() override {
    InstallSandbox::SetUp();
    std::filesystem::create_directories(drive_c() / "APP");
    std::filesystem::create_directories(drive_c() / "TEMP");
    ASSERT_EQ(DosSetCurrentDir("C:\\APP"), NO_ERROR);
    setenv("TMP", "C:\\TEMP", 1);
    payload_header.ask_overwrite = "no";
    // A run starts in state 1. An error can change it: after a CRC error it is 2, and the packages
    // that follow write nothing.
    current_installation().state = 1;
    current_installation().abort_reason = 0;
    register_destination_handler();
  }
  void TearDown() override {
    close_payload_file();
    unsetenv("TMP");
    current_installation().state = 0;
    current_installation().abort_reason = 0;
    installer_engine().control().reset();
    InstallSandbox::TearDown();
  }

  // Writes an installer payload with these package archives and opens it as payload_file.
  void make_payload(const std::vector<std::string>& archives) {
    std::vector<PayloadPackage> packages;
    for (const std::string& a : archives) packages.push_back({1, a});
    PayloadHeader header = payload_header;
    // The count leaves out package 0: two archives give a count of 1 and the single name "Package
    // 1".
    header.package_count = static_cast<int>(archives.size()) - 1;
    for (std::size_t i = 1; i < archives.size(); ++i)
      header.package_names.push_back("Package " + std::to_string(i));
    // Program bytes in front, as in a real installer.
    write_file(root_ / "setup.exe", std::string(5000, 'M') + payload_bytes(header, packages));
    ASSERT_TRUE(open_payload_file((root_ / "setup.exe").c_str()));
  }

  // locate_package, reset_engine, extract_package: what every caller does.
  void extract(int package, const char* filter = nullptr) {
    locate_package(package);
    reset_engine();
    extract_package(filter);
  }

  bool exists_on_c(const std::string& relative) const {
    return std::filesystem::exists(drive_c() / relative);
  }

  RecordingSink messages_;
};

// The leading USERDIR is exchanged for user_path, so USERDIR\bin\app.exe becomes
// C:\APPS\SAMPLE\bin\app.exe. The name doc\readme has no such prefix and goes below the current
// directory, as C:\APP\doc\readme. The page in package 0 is not part of the count of 2.
TEST_F(Extraction, ReplacesUserdirAndKeepsOtherNamesRelative) {
  set_path(current_installation().user_path, "C:\\APPS\\SAMPLE");
  make_payload({encode({{"page1.cmd", "say hi"}}),
                encode({{"USERDIR\\bin\\app.exe", "MZ program"}, {"doc\\readme", "text"}})});
  extract(1);
  EXPECT_EQ(read_file(drive_c() / "APPS" / "SAMPLE" / "bin" / "app.exe"), "MZ program");
  EXPECT_EQ(read_file(drive_c() / "APP" / "doc" / "readme"), "text");
  EXPECT_EQ(payload_file.files_done, 2);
  EXPECT_EQ(static_cast<int>(installer_engine().control().status()), 0);
  EXPECT_TRUE(messages_.texts().empty());
}

struct FilterCase {
  const char* filter;
  std::vector<std::string> created;  // below C:\APP
};

TEST_F(Extraction, NameFilterMatchesTheWholePathInAnyCase) {
  const FilterCase cases[] = {
      {"PAGE2.CMD", {"page2.cmd"}},
      {"scripts\\PAGE2.cmd", {"scripts\\page2.cmd"}},
      {"page2", {}},
      {"ripts\\page2.cmd", {}},
  };
  make_payload({encode(
      {{"page1.cmd", "1"}, {"scripts\\page2.cmd", "inner"}, {"page2.cmd", "outer"}}, false)});
  for (const FilterCase& c : cases) {
    std::filesystem::remove_all(drive_c() / "APP");
    std::filesystem::create_directories(drive_c() / "APP");
    extract(0, c.filter);
    std::vector<std::string> found;
    for (const char* name : {"page1.cmd", "scripts\\page2.cmd", "page2.cmd"}) {
      std::string host = name;
      std::replace(host.begin(), host.end(), '\\', '/');
      if (std::filesystem::is_regular_file(drive_c() / "APP" / host)) found.push_back(name);
    }
    EXPECT_EQ(found, c.created) << c.filter;
    EXPECT_EQ(payload_file.files_done, 3) << "every entry counts, skipped ones too";
    EXPECT_TRUE(installer_engine().overwrite_all()) << c.filter;
  }
}

// Counts the WM_USER messages it receives; lives on the test's thread.
std::atomic<int> progress_messages{0};
MRESULT EXPENTRY counting_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER) {
    ++progress_messages;
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The eight messages stand for three directories and five files, so directory entries count too.
// The 10000 bytes of the last file still make one message, because the notice goes with the entry
// and not with its blocks of data.
TEST_F(Extraction, EveryFileEntrySendsOneProgressMessageToTheInstallWindow) {
  make_payload({encode({{"page1.cmd", "1"}}), encode({{"A", "", true},
                                                      {"A\\B", "", true},
                                                      {"C", "", true},
                                                      {"A\\1", "one"},
                                                      {"A\\B\\2", "two"},
                                                      {"C\\3", "three"},
                                                      {"4", "four"},
                                                      {"5", std::string(10000, '5')}})});
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  ASSERT_TRUE(WinRegisterClass(hab, "ExtractionProgress", counting_proc, 0, 0));
  HWND window = WinCreateWindow(HWND_OBJECT, "ExtractionProgress", "", 0, 0, 0, 0, 0, 0, HWND_TOP,
                                1, nullptr, nullptr);
  ASSERT_NE(window, 0u);
  // The extraction finds the window to notify here. It is set back to 0 before the window is
  // destroyed, so later tests do not send to a dead handle.
  current_installation().install_window = window;
  progress_messages = 0;

  // The run's thread sends and waits; this thread answers in its message loop.
  std::thread run([&] {
    // Sending to a window of another thread needs a message queue in the sending thread too, so
    // the run sets up its own.
    HAB run_hab = WinInitialize(0);
    HMQ run_hmq = WinCreateMsgQueue(run_hab, 0);
    extract(1);
    // The sender waits for each answer, so when extract returns the notices have been counted.
    // WM_QUIT then makes WinGetMsg return false and ends the loop below.
    WinPostMsg(window, WM_QUIT, nullptr, nullptr);
    WinDestroyMsgQueue(run_hmq);
    WinTerminate(run_hab);
  });
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
  // The join has to come after the loop: without the loop running, nobody would answer the
  // messages and the run's thread would wait for ever.
  run.join();

  EXPECT_EQ(progress_messages, 8);
  EXPECT_EQ(payload_file.files_done, 8);
  EXPECT_EQ(read_file(drive_c() / "APP" / "A" / "B" / "2"), "two");
  current_installation().install_window = 0;
  WinDestroyWindow(window);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

// The upper 16 bits of the stamp are the date and the lower 16 the time. For kStamp the date is 41
// * 512 + 6 * 32 + 21 = 21205 and the time 12 * 2048 + 34 * 32 + 28 = 25692. The year counts from
// 1980, so 41 is 2021.
TEST_F(Extraction, DirectoriesAndFilesGetTheEntryDateAndTime) {
  make_payload(
      {encode({{"page1.cmd", "1"}}), encode({{"DIR", "", true}, {"FILE.TXT", "stamped"}})});
  extract(1);
  for (const char* path : {"C:\\APP\\DIR", "C:\\APP\\FILE.TXT"}) {
    FILESTATUS3 info{};
    ASSERT_EQ(DosQueryPathInfo(path, FIL_STANDARD, &info, sizeof info), NO_ERROR) << path;
    std::uint16_t date, time;
    std::memcpy(&date, &info.fdateLastWrite, 2);
    std::memcpy(&time, &info.ftimeLastWrite, 2);
    EXPECT_EQ(date, kStamp >> 16) << path;
    EXPECT_EQ(time, kStamp & 0xFFFF) << path;
    EXPECT_EQ(info.fdateCreation.year, 41) << path;
    EXPECT_EQ(info.ftimeCreation.minutes, 34) << path;
  }
  EXPECT_TRUE(std::filesystem::is_directory(drive_c() / "APP" / "DIR"));
}

// The damaged entry's data is written before the error stops the run, so second.txt stays with its
// full text. The state then becomes 2: third.txt in the same package and other.txt in the next are
// skipped, and the second call adds no message. That call has reset the engine, so the status at
// the end is 0.
TEST_F(Extraction, CrcErrorKeepsTheFileAndStopsEveryLaterEntryOfTheRun) {
  FileEntry bad = stored_entry("second.txt", "damaged");
  // Flipping one bit of the stored checksum leaves the header readable and the data unchanged, so
  // the mismatch concerns the contents and gives the CRC message rather than a damaged archive.
  bad.crc ^= 1;
  std::string package1 = main_header() + file_header(stored_entry("first.txt", "fine")) +
                         file_header(bad) + file_header(stored_entry("third.txt", "never"));
  make_payload({encode({{"page1.cmd", "1"}}), package1, encode({{"other.txt", "never either"}})});
  extract(1);
  extract(2);
  EXPECT_EQ(messages_.texts(), std::vector<std::string>{"CRC error reading archive!"});
  EXPECT_EQ(read_file(drive_c() / "APP" / "second.txt"), "damaged");
  EXPECT_TRUE(exists_on_c("APP/first.txt"));
  EXPECT_FALSE(exists_on_c("APP/third.txt"));
  EXPECT_FALSE(exists_on_c("APP/other.txt"));
  EXPECT_EQ(current_installation().state, 2);
  EXPECT_EQ(static_cast<int>(installer_engine().control().status()), 0);
}

// The length counts the characters plus two. The 2103 characters of the prelude give 2105, and the
// 5000 bytes of the file raise that to 7105, while strlen sees 7103. The name is matched without
// regard to case.
TEST_F(Extraction, ToMemoryAppendsTheFileToTheText) {
  std::string file(5000, '\0');
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>('a' + i % 26);
  make_payload({encode({{"page1.cmd", "1"}, {"texts\\long.txt", file}}, false)});
  const std::string prelude(2103, 'p');
  // The text lives in a malloc block. The call takes that pointer and returns the one to use from
  // then on, which the test frees once at the end.
  char* text = static_cast<char*>(std::malloc(prelude.size() + 2));
  std::memcpy(text, prelude.c_str(), prelude.size() + 1);
  std::uint32_t length = static_cast<std::uint32_t>(prelude.size() + 2);

  text = extract_to_memory("TEXTS\\LONG.TXT", text, &length);
  EXPECT_EQ(length, 7105u);
  EXPECT_EQ(std::strlen(text), 7103u);
  EXPECT_EQ(std::string(text, 2103), prelude);
  EXPECT_EQ(std::string(text + 2103, 5000), file);
  EXPECT_EQ(text[7103], '\0');
  EXPECT_FALSE(std::filesystem::exists(drive_c() / "TEMP" / "texts"))
      << "memory mode writes no file";

  // With no matching entry the pointer and the length come back unchanged. Both names then mean
  // one block, so just one of them is freed.
  char* same = extract_to_memory("missing.txt", text, &length);
  EXPECT_EQ(same, text);
  EXPECT_EQ(length, 7105u);
  // Both modes are off again even after the miss; left on, they would apply to the next extraction
  // by the shared engine.
  EXPECT_FALSE(installer_engine().single_file());
  EXPECT_FALSE(installer_engine().to_memory());
  std::free(same);
}

TEST_F(Extraction, ToTempReplacesAnOlderCopyWithoutAskingOrLogging) {
  payload_header.ask_overwrite = "yes";  // a question would be asked if the filter did not set All
  make_payload({encode({{"page1.cmd", "1"}, {"page2.cmd", "new page"}}, false)});
  write_file(drive_c() / "TEMP" / "page2.cmd", "old page");
  // The log is open during the extraction, so a missing <FileInst> record says something. It is
  // closed before its bytes are read.
  open_log();
  extract_to_temp("page2.cmd");
  install_log_close();
  EXPECT_EQ(read_file(drive_c() / "TEMP" / "page2.cmd"), "new page");
  EXPECT_EQ(log_bytes().find("<FileInst>"), std::string::npos) << log_bytes();
  EXPECT_TRUE(messages_.texts().empty());
  EXPECT_FALSE(installer_engine().single_file());
  BYTE current[kPathCapacity] = {};
  ULONG size = sizeof current;
  // Drive 0 is the current drive. The path comes back without drive letter and leading backslash,
  // hence TEMP and not C:\TEMP.
  ASSERT_EQ(DosQueryCurrentDir(0, current, &size), NO_ERROR);
  EXPECT_STREQ(reinterpret_cast<char*>(current), "TEMP") << "the temporary directory stays current";
}

// ---- Failures over archives in memory ----------------------------------------------------------

// A source that reports an error once `fail_at` bytes have been read.
class FailingSource : public ByteSource {
 public:
  FailingSource(std::string_view bytes, std::uint64_t fail_at) : inner_(bytes), fail_at_(fail_at) {}
  // The limit is tested against the bytes asked for, and a read that would cross it fails as a
  // whole. With fail_at 100 and position 90, a read of 10 bytes goes through, while one of 16
  // returns -1 and leaves the position alone.
  long read(void* buffer, std::size_t n) override {
    if (inner_.position() + n > fail_at_) return -1;
    return inner_.read(buffer, n);
  }
  bool seek(std::uint64_t p) override { return inner_.seek(p); }
  std::uint64_t position() const override { return inner_.position(); }

 private:
  MemorySource inner_;
  std::uint64_t fail_at_;
};

// The install layer's host with some of its functions replaced: write errors, the interrupt,
// Cancel, and the decoding on the extracting thread or on one of its own.
class PatchedHost : public InstallerHost {
 public:
  // Calls are counted from 1, so the zero defaults of interrupt_at and fail_write match no call.
  // Count and size are taken before a fault is applied, so the failing call is included.
  // short_write drops one byte of each call and fail_write half of a single one; both return less
  // than was asked for, which the driver has to report as a write error.
  long write(HFILE file, const void* data, std::size_t n) override {
    ++writes;
    sizes.push_back(n);
    if (short_write) return InstallerHost::write(file, data, n - 1);
    // A writer thread blocks the signals: the interrupt then reaches the process as one from
    // outside does.
    if (interrupt_at == writes) behind ? (void)kill(getpid(), SIGINT) : (void)std::raise(SIGINT);
    if (fail_write == writes) return InstallerHost::write(file, data, n / 2);
    return InstallerHost::write(file, data, n);
  }
  // Setting the status and returning no sink before the base class is reached leaves an existing
  // file of that name untouched.
  FileSink* open_file(Extractor& x, const char* name, std::uint32_t attributes) override {
    if (cancel_at && std::strcmp(name, cancel_at) == 0) {
      x.control().set(ArchiveStatus::kCancelled);  // as the Cancel answer does
      return nullptr;
    }
    return InstallerHost::open_file(x, name, attributes);
  }

  bool decode_ahead() override { return ahead; }
  bool write_behind() override { return behind; }

  bool ahead = true;    // entries decoded on a thread of their own
  bool behind = false;  // files written on a thread of their own
  bool short_write = false;
  int interrupt_at = 0;
  int fail_write = 0;
  const char* cancel_at = nullptr;
  int writes = 0;
  std::vector<std::size_t> sizes;
};

// Extracts archive through a patched host; the result.
ArchiveResult extract_patched(PatchedHost& host, const std::string& archive,
                              ByteSource* from = nullptr) {
  register_destination_handler();
  // The engine is shared and the host belongs to one test, so the usual host is put back below.
  // The engine would otherwise keep a pointer to a host that is gone once the test ends.
  installer_engine().set_host(&host);
  MemorySource memory(archive);
  ByteSource* source = from ? from : &memory;
  // Without the reset a status from the previous round would still be set. It is not repeated
  // after the run, so the tests can read this run's status from the engine.
  reset_engine();
  ArchiveResult result = installer_engine().extract_archive(source, 0, archive.size(), nullptr);
  installer_engine().set_host(&installer_host());
  return result;
}

struct FailureCase {
  const char* what;
  std::string archive;
  std::uint64_t fail_at;  // read error from here on; 0: none
  int status;
  std::vector<std::string> messages;
  std::vector<std::string> files;  // what is left below C:\APP, in archive order
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.what; }

class ExtractionFailure : public Extraction, public ::testing::WithParamInterface<FailureCase> {};

// Runs each row twice, first without extra threads and then with decoding and writing on threads
// of their own. Message, status and surviving files must be the same both ways.
TEST_P(ExtractionFailure, GivesItsMessageStatusAndSurvivors) {
  const FailureCase& c = GetParam();
  for (bool ahead : {false, true}) {
    std::filesystem::remove_all(drive_c() / "APP");
    std::filesystem::create_directories(drive_c() / "APP");
    current_installation().state = 1;
    RecordingSink messages;
    FailingSource failing(c.archive, c.fail_at);
    PatchedHost host;
    host.ahead = ahead;
    host.behind = ahead;
    const ArchiveResult result = extract_patched(host, c.archive, c.fail_at ? &failing : nullptr);
    EXPECT_EQ(static_cast<int>(result.status), c.status) << ahead;
    EXPECT_EQ(static_cast<int>(installer_engine().control().status()), c.status) << ahead;
    EXPECT_EQ(messages.texts(), c.messages) << ahead;
    std::vector<std::string> left;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
      if (std::filesystem::exists(drive_c() / "APP" / name)) left.push_back(name);
    EXPECT_EQ(left, c.files) << ahead;
  }
}

FileEntry with(FileEntry e, void (*change)(FileEntry&)) {
  change(e);
  return e;
}

// The entry under test stands between two good ones: a.txt shows that what was extracted before
// the fault is kept, and a missing c.txt that the walk ended there.
std::string three(const FileEntry& middle, std::uint16_t main_flags = 0, std::uint8_t volume = 0) {
  return main_header(main_flags, volume) + file_header(stored_entry("a.txt", "first")) +
         file_header(middle) + file_header(stored_entry("c.txt", "third"));
}

// The last two rows end with status 0 although nothing is extracted: without a main header there
// is a message, and for an archive with volume number 1 there is none. The row cut short keeps 50
// bytes after the main header, enough for a.txt but not for the header of b.txt.
std::vector<FailureCase> failure_cases() {
  const std::string big(100000, 'b');
  // The read error row sets its limit 60000 bytes before the end. The data of b.txt is 100000
  // bytes long and c.txt behind it is small, so the limit falls inside b.txt: a.txt is complete by
  // then, and the partial b.txt is deleted.
  std::string readable = three(stored_entry("b.txt", big));
  return {
      {"encrypted entry",
       three(with(stored_entry("b.txt", "x"), [](FileEntry& e) { e.flags = ace::kHdrEncrypted; })),
       0,
       10,
       {"\nFound passworded file. Decryption not supported.\n"},
       {"a.txt"}},
      {"dictionary too large",
       three(with(lz_entry("b.txt", std::string(8, '\0'), "x"),
                  [](FileEntry& e) { e.parameter = 11; })),
       0,
       1,
       {"\nNot enough memory or dictionary of archive too large.\n"},
       {"a.txt"}},
      {"unknown method",
       three(with(stored_entry("b.txt", "x"), [](FileEntry& e) { e.method = 5; })),
       0,
       10,
       {"\nFile compressed with unknown method. Decompression not possible.\n"},
       {"a.txt"}},
      {"read error", readable, readable.size() - 60000, 6, {"\nRead error\n"}, {"a.txt"}},
      {"damaged header",
       three(with(stored_entry("b.txt", "x"), [](FileEntry& e) { e.crc_override = 1; })),
       0,
       static_cast<int>(ArchiveStatus::kDamaged),
       {},
       {"a.txt"}},
      {"header cut short",
       three(stored_entry("b.txt", "x")).substr(0, main_header().size() + 50),
       0,
       static_cast<int>(ArchiveStatus::kDamaged),
       {},
       {"a.txt"}},
      {"no main header", std::string(3000, 'x'), 0, 0, {"\nInvalid archive file: installer\n"}, {}},
      {"second volume", three(stored_entry("b.txt", "x"), 0, 1), 0, 0, {}, {}},
  };
}

INSTANTIATE_TEST_SUITE_P(Rows, ExtractionFailure, ::testing::ValuesIn(failure_cases()));

struct HandlerCase {
  const char* what;
  void (*patch)(PatchedHost&);
  ArchiveStatus status;
  std::vector<std::string> messages;
  std::vector<std::string> files;
};

TEST_F(Extraction, WriteErrorInterruptAndCancelStopTheLoop) {
  const HandlerCase cases[] = {
      // The partial a.txt is deleted; the loop never reaches the old b.txt.
      {"short write",
       [](PatchedHost& h) { h.short_write = true; },
       ArchiveStatus::kWriteError,
       {"\nWrite error\n"},
       {"b.txt"}},
      {"interrupt",
       [](PatchedHost& h) { h.interrupt_at = 2; },
       ArchiveStatus::kCancelled,
       {"\nUser break\n"},
       {"a.txt"}},
      {"cancel",
       [](PatchedHost& h) { h.cancel_at = "b.txt"; },
       ArchiveStatus::kCancelled,
       {},
       {"a.txt", "b.txt"}},
  };
  const std::string archive = three(stored_entry("b.txt", std::string(5000, 'b')));
  for (const HandlerCase& c : cases)
    for (bool ahead : {false, true}) {
      std::filesystem::remove_all(drive_c() / "APP");
      write_file(drive_c() / "APP" / "b.txt", "old");
      current_installation().state = 1;
      RecordingSink messages;
      PatchedHost host;
      host.ahead = ahead;
      // With a writer thread an interrupt ends differently, with b.txt whole, and has a test of
      // its own below.
      host.behind = ahead && std::string(c.what) != "interrupt";
      c.patch(host);
      const ArchiveResult result = extract_patched(host, archive);
      EXPECT_EQ(result.status, c.status) << c.what;
      EXPECT_EQ(installer_engine().control().status(), c.status) << c.what;
      EXPECT_EQ(messages.texts(), c.messages) << c.what;
      std::vector<std::string> left;
      for (const char* name : {"a.txt", "b.txt", "c.txt"})
        if (std::filesystem::exists(drive_c() / "APP" / name)) left.push_back(name);
      EXPECT_EQ(left, c.files) << c.what;
      if (std::string(c.what) != "interrupt") {
        EXPECT_EQ(read_file(drive_c() / "APP" / "b.txt"), "old");
      }
    }
}

// A file larger than the driver's write buffer: every byte arrives, in a few large writes
// instead of one per decoded block; a short write in the middle of it is still the
// write error, carrying the OS/2 error of a full disk, and the partial file is deleted.
TEST_F(Extraction, LargeFilesAreWrittenInFewCheckedWrites) {
  std::string big;
  for (std::size_t i = 0; big.size() < 300000; ++i) big += std::to_string(i * 7919) + ' ';
  const std::string archive = encode({{"big.bin", big}, {"after.txt", "after"}});
  for (bool fail : {false, true})
    for (int mode = 0; mode < 3; ++mode) {
      std::filesystem::remove_all(drive_c() / "APP");
      std::filesystem::create_directories(drive_c() / "APP");
      current_installation().state = 1;
      RecordingSink messages;
      PatchedHost host;
      host.ahead = mode >= 1;
      host.behind = mode == 2;
      // At most 65536 bytes go into one write, so 300000 bytes need at least five, and the third
      // call falls inside big.bin.
      if (fail) host.fail_write = 3;
      const ArchiveResult result = extract_patched(host, archive);
      std::size_t total = 0;
      for (std::size_t n : host.sizes) {
        EXPECT_LE(n, 64u * 1024u);
        total += n;
      }
      if (!fail) {
        EXPECT_TRUE(result.ok());
        EXPECT_TRUE(messages.texts().empty());
        EXPECT_EQ(total, big.size() + 5);
        // The limit works out as 300000 / 2048 / 4 = 36 in integer arithmetic; the two files need
        // at least 6 writes.
        EXPECT_LT(host.sizes.size(), big.size() / 2048 / 4);  // far fewer than one per block
        EXPECT_EQ(read_file(drive_c() / "APP" / "big.bin"), big);
        EXPECT_EQ(read_file(drive_c() / "APP" / "after.txt"), "after");
      } else {
        EXPECT_EQ(result.status, ArchiveStatus::kWriteError);
        EXPECT_EQ(result.os2_error, static_cast<std::uint32_t>(ERROR_DISK_FULL));
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"\nWrite error\n"});
        // No further write follows the failed one, even when a writer thread has more data to
        // come.
        EXPECT_EQ(host.sizes.size(), 3u);
        EXPECT_FALSE(exists_on_c("APP/big.bin"));
        EXPECT_FALSE(exists_on_c("APP/after.txt"));
      }
    }
}

}  // namespace
}  // namespace pmsfx::test

namespace pmsfx::test {
namespace {

// Behind a writer thread an interrupt that comes while a file is written stops the run at the
// next entry: the files handed over before it are whole (the removal after the run deletes
// them with the rest it logged), and "User break" is said once.
TEST_F(Extraction, AnInterruptWhileTheWriterThreadWritesStopsTheRun) {
  const std::string archive = three(stored_entry("b.txt", std::string(5000, 'b')));
  std::filesystem::remove_all(drive_c() / "APP");
  std::filesystem::create_directories(drive_c() / "APP");
  current_installation().state = 1;
  RecordingSink messages;
  PatchedHost host;
  host.behind = true;
  // The second write is that of b.txt. The signal goes to the process and the write itself carries
  // on, so b.txt ends up whole, whereas without a writer thread it is deleted.
  host.interrupt_at = 2;
  const ArchiveResult result = extract_patched(host, archive);
  EXPECT_EQ(result.status, ArchiveStatus::kCancelled);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"\nUser break\n"});
  EXPECT_EQ(read_file(drive_c() / "APP" / "a.txt"), "first");
  EXPECT_EQ(read_file(drive_c() / "APP" / "b.txt"), std::string(5000, 'b'));
  // The signal reaches the run thread a moment later: c.txt was not begun, was begun and
  // not written, or (rarely) was whole before the interrupt was seen; never cut short.
  if (exists_on_c("APP/c.txt")) {
    const std::string c = read_file(drive_c() / "APP" / "c.txt");
    EXPECT_TRUE(c.empty() || c == "third") << c;
  }
}

}  // namespace
}  // namespace pmsfx::test
