// Creating, removing, renaming, opening, reading and writing; C streams; memory blocks.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cp_fixture.h"

namespace pmsfx::testing {
namespace {

// Read in binary so that "\r\n" is compared as written. A file that cannot be opened gives an
// empty string, so an expected text also proves that the file is there.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

APIRET set_read_only(const char* path, bool on) {
  FILESTATUS3 fs;
  // The set call takes a whole record, so the current one is read first and only the read-only bit
  // is changed; stamps and other attributes go back as they were. The first error is returned as
  // it is.
  if (APIRET rc = DosQueryPathInfo(path, FIL_STANDARD, &fs, sizeof fs)) return rc;
  fs.attrFile = on ? (fs.attrFile | FILE_READONLY) : (fs.attrFile & ~std::uint32_t{FILE_READONLY});
  return DosSetPathInfo(path, FIL_STANDARD, &fs, sizeof fs, 0);
}

using FileTest = CpTest;

TEST_F(FileTest, DirectoriesAreCreatedOnceAndRemovedOnlyWhenEmpty) {
  EXPECT_EQ(DosCreateDir("C:\\APP", nullptr), NO_ERROR);
  EXPECT_EQ(DosCreateDir("C:\\APP", nullptr), ULONG{ERROR_ACCESS_DENIED});  // exists
  EXPECT_EQ(DosCreateDir("C:\\MISSING\\SUB", nullptr), ULONG{ERROR_PATH_NOT_FOUND});
  // The root counts as a directory that already exists.
  EXPECT_EQ(DosCreateDir("C:\\", nullptr), ULONG{ERROR_ACCESS_DENIED});
  EXPECT_EQ(DosCreateDir("C:\\APP\\DOC", nullptr), NO_ERROR);
  EXPECT_EQ(DosDeleteDir("C:\\APP"), ULONG{ERROR_ACCESS_DENIED});    // not empty
  EXPECT_EQ(DosDelete("C:\\APP\\DOC"), ULONG{ERROR_ACCESS_DENIED});  // a directory
  ASSERT_EQ(DosSetCurrentDir("C:\\APP\\DOC"), NO_ERROR);
  // A drive's current directory cannot be removed, even when empty. Going back to the root lifts
  // this, and the same call then succeeds in another letter case.
  EXPECT_EQ(DosDeleteDir("C:\\APP\\DOC"), ULONG{ERROR_CURRENT_DIRECTORY});
  ASSERT_EQ(DosSetCurrentDir("C:\\"), NO_ERROR);
  EXPECT_EQ(DosDeleteDir("c:\\app\\doc"), NO_ERROR);
  EXPECT_EQ(DosDeleteDir("C:\\APP"), NO_ERROR);
  // A missing directory is reported as a missing path, where DosDelete reports a missing file.
  EXPECT_EQ(DosDeleteDir("C:\\APP"), ULONG{ERROR_PATH_NOT_FOUND});
  EXPECT_FALSE(std::filesystem::exists(host('C', "APP")));
}

TEST_F(FileTest, ReadOnlyFileCannotBeDeletedOrWritten) {
  make_file('C', "Keep.txt", "old");
  ASSERT_EQ(set_read_only("C:\\KEEP.TXT", true), NO_ERROR);
  EXPECT_EQ(DosDelete("C:\\keep.txt"), ULONG{ERROR_ACCESS_DENIED});
  HFILE f;
  ULONG action;
  // Replacing would empty the file, so it is refused like a write. The content check below shows
  // that nothing was truncated before the refusal.
  EXPECT_EQ(DosOpen("C:\\keep.txt", &f, &action, 0, FILE_NORMAL,
                    OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
                    OPEN_ACCESS_WRITEONLY, nullptr),
            ULONG{ERROR_ACCESS_DENIED});
  // Cleared first, so that the value checked below can only come from this call.
  errno = 0;
  EXPECT_EQ(cp_fopen("C:\\keep.txt", "ab"), nullptr);
  EXPECT_EQ(errno, EACCES);
  // Reading is still allowed.
  std::FILE* r = cp_fopen("C:\\keep.txt", "rb");
  ASSERT_NE(r, nullptr);
  std::fclose(r);
  EXPECT_EQ(slurp(host('C', "Keep.txt")), "old");

  // The attribute alone stood in the way: once it is cleared, the same delete goes through.
  ASSERT_EQ(set_read_only("C:\\KEEP.TXT", false), NO_ERROR);
  EXPECT_EQ(DosDelete("C:\\keep.txt"), NO_ERROR);
  EXPECT_EQ(DosDelete("C:\\keep.txt"), ULONG{ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(DosDelete("C:\\NoDir\\keep.txt"), ULONG{ERROR_PATH_NOT_FOUND});
}

TEST_F(FileTest, OpenActionsReadAndWrite) {
  HFILE f;
  ULONG action, n;
  const ULONG rw = OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE;
  EXPECT_EQ(
      DosOpen("C:\\NEW.BIN", &f, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS, rw, nullptr),
      ULONG{ERROR_OPEN_FAILED});  // missing and not to be created
  // With both flags set the call succeeds whether or not the file exists, and action tells which
  // of the two happened.
  ASSERT_EQ(DosOpen("C:\\NEW.BIN", &f, &action, 0, FILE_NORMAL,
                    OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS, rw, nullptr),
            NO_ERROR);
  EXPECT_EQ(action, ULONG{FILE_CREATED});
  ASSERT_EQ(DosWrite(f, "hello world", 11, &n), NO_ERROR);
  EXPECT_EQ(n, 11u);
  ULONG pos;
  // Offset 6 is the "w" of "hello world". The read asks for 16 bytes but gets the 11 - 6 = 5 that
  // are left, which is no error.
  ASSERT_EQ(DosSetFilePtr(f, 6, FILE_BEGIN, &pos), NO_ERROR);
  char buf[16] = {};
  ASSERT_EQ(DosRead(f, buf, sizeof buf, &n), NO_ERROR);
  EXPECT_EQ(std::string(buf, n), "world");
  FILESTATUS3 fs;
  ASSERT_EQ(DosQueryFileInfo(f, FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
  EXPECT_EQ(fs.cbFile, 11u);
  EXPECT_EQ(DosClose(f), NO_ERROR);
  // The first close ended the handle's life, so a second one must be refused.
  EXPECT_EQ(DosClose(f), ULONG{ERROR_INVALID_HANDLE});

  EXPECT_EQ(
      DosOpen("c:\\new.bin", &f, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_EXISTS, rw, nullptr),
      ULONG{ERROR_OPEN_FAILED});
  // Replacing keeps the entry but drops its content: action says truncated, and the file is empty
  // although nothing was written.
  ASSERT_EQ(DosOpen("c:\\new.bin", &f, &action, 0, FILE_NORMAL, OPEN_ACTION_REPLACE_IF_EXISTS,
                    OPEN_ACCESS_WRITEONLY, nullptr),
            NO_ERROR);
  EXPECT_EQ(action, ULONG{FILE_TRUNCATED});
  DosClose(f);
  EXPECT_EQ(std::filesystem::file_size(host('C', "NEW.BIN")), 0u);
  EXPECT_EQ(DosOpen("C:\\", &f, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS, rw, nullptr),
            ULONG{ERROR_ACCESS_DENIED});
}

TEST_F(FileTest, StreamsAppendAndReportMissingFiles) {
  // Each piece has its own open and close. The first "ab" creates the file, and the second must
  // add to it, not start over.
  for (const char* piece : {"one\r\n", "two\r\n"}) {
    std::FILE* f = cp_fopen("C:\\LOG.TXT", "ab");
    ASSERT_NE(f, nullptr);
    std::fputs(piece, f);
    ASSERT_EQ(std::fclose(f), 0);
  }
  EXPECT_EQ(slurp(host('C', "LOG.TXT")), "one\r\ntwo\r\n");
  std::FILE* f = cp_fopen("c:\\log.txt", "rb");
  ASSERT_NE(f, nullptr);
  char line[16];
  // The line end keeps its "\r": streams opened in binary are not translated.
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "one\r\n");
  std::fclose(f);

  errno = 0;
  EXPECT_EQ(cp_fopen("C:\\NONE.TXT", "rb"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  // "wb" creates a file but not the folder or drive that it would need.
  EXPECT_EQ(cp_fopen("C:\\NODIR\\NEW.TXT", "wb"), nullptr);
  EXPECT_EQ(cp_fopen("Q:\\X.TXT", "wb"), nullptr);
}

TEST_F(FileTest, MoveRenamesOnOneDriveOnly) {
  make_file('C', "Config.sys", "text");
  make_file('C', "Other.txt");
  // The target matches Other.txt without regard to case, and a move does not overwrite an existing
  // file.
  EXPECT_EQ(DosMove("C:\\CONFIG.SYS", "C:\\Other.TXT"), ULONG{ERROR_ACCESS_DENIED});  // taken
  EXPECT_EQ(DosMove("C:\\CONFIG.SYS", "D:\\CONFIG.SYS"), ULONG{ERROR_NOT_SAME_DEVICE});
  EXPECT_EQ(DosMove("C:\\NONE", "C:\\X"), ULONG{ERROR_FILE_NOT_FOUND});
  ASSERT_EQ(DosMove("C:\\CONFIG.SYS", "C:\\CONFIG.NST"), NO_ERROR);
  EXPECT_EQ(slurp(host('C', "CONFIG.NST")), "text");
  EXPECT_FALSE(std::filesystem::exists(host('C', "Config.sys")));
  // A change of case only renames the entry itself.
  ASSERT_EQ(DosMove("C:\\CONFIG.NST", "C:\\config.nst"), NO_ERROR);
  // Both checks go to the host, where the two spellings are different names: the new one must
  // exist and the old one must be gone.
  EXPECT_TRUE(std::filesystem::exists(host('C', "config.nst")));
  EXPECT_FALSE(std::filesystem::exists(host('C', "CONFIG.NST")));
}

TEST_F(FileTest, ReplaceFileSwapsInANewCopy) {
  make_file('C', "Config.sys", "old");
  make_file('C', "CONFIG.TMP", "new");
  // Unlike DosMove, this takes the place of an existing target. The source disappears in the same
  // step.
  ASSERT_EQ(cp_replace_file("C:\\CONFIG.TMP", "C:\\CONFIG.SYS"), NO_ERROR);
  EXPECT_EQ(slurp(host('C', "Config.sys")), "new");  // the existing spelling stays
  EXPECT_FALSE(std::filesystem::exists(host('C', "CONFIG.TMP")));
  // The source was used up by the call above, so a second try finds nothing to move.
  EXPECT_EQ(cp_replace_file("C:\\CONFIG.TMP", "C:\\CONFIG.SYS"), ULONG{ERROR_FILE_NOT_FOUND});
  make_file('D', "X");
  EXPECT_EQ(cp_replace_file("D:\\X", "C:\\CONFIG.SYS"), ULONG{ERROR_NOT_SAME_DEVICE});
}

TEST_F(FileTest, InjectedFaultsReachTheCaller) {
  // The hook is asked about a host operation and returns the errno it should fail with, or 0 to
  // let it run. Here writes fail with ENOSPC while opening and creating still work, so the error
  // must come out of DosWrite as ERROR_DISK_FULL.
  cp_set_fault_hook([](HostOp op, const std::string&) { return op == HostOp::write ? ENOSPC : 0; });
  HFILE f;
  ULONG action, n;
  ASSERT_EQ(DosOpen("C:\\FULL.BIN", &f, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW,
                    OPEN_ACCESS_WRITEONLY, nullptr),
            NO_ERROR);
  EXPECT_EQ(DosWrite(f, "data", 4, &n), ULONG{ERROR_DISK_FULL});
  DosClose(f);
  std::FILE* s = cp_fopen("C:\\FULL.TXT", "wb");
  ASSERT_NE(s, nullptr);
  // These four bytes only reach the stream's buffer, so the failed write shows when fclose flushes
  // it. Callers have to check the result of fclose.
  std::fputs("data", s);
  EXPECT_NE(std::fclose(s), 0);

  cp_set_fault_hook([](HostOp op, const std::string&) { return op == HostOp::mkdir ? EACCES : 0; });
  EXPECT_EQ(DosCreateDir("C:\\DENIED", nullptr), ULONG{ERROR_ACCESS_DENIED});
  cp_set_fault_hook([](HostOp op, const std::string&) { return op == HostOp::rename ? EIO : 0; });
  // The failed rename must leave the source in place, since the same move is expected to work once
  // the hook is removed.
  EXPECT_NE(DosMove("C:\\FULL.TXT", "C:\\MOVED.TXT"), NO_ERROR);
  cp_set_fault_hook(nullptr);
  EXPECT_EQ(DosMove("C:\\FULL.TXT", "C:\\MOVED.TXT"), NO_ERROR);
}

TEST_F(FileTest, ModuleReleaseAndEnvironment) {
  make_file('C', "APP/SAMPLE.DLL");
  // The module is found in any letter case and can be deleted afterwards; once it is gone, the
  // call fails.
  EXPECT_EQ(DosReplaceModule("C:\\APP\\sample.dll", nullptr, nullptr), NO_ERROR);
  EXPECT_EQ(DosDelete("C:\\APP\\SAMPLE.DLL"), NO_ERROR);
  EXPECT_NE(DosReplaceModule("C:\\APP\\SAMPLE.DLL", nullptr, nullptr), NO_ERROR);
}

// The environment is the emulated machine's: CONFIG.SYS's SET lines, then the installer's TMP
// and TEMP; other host variables stay invisible.
TEST_F(FileTest, EnvironmentIsTheEmulatedOne) {
  make_file('C', "CONFIG.SYS",
            "BUFFERS=90\r\nSET PATH=C:\\OS2;C:\\\r\nset dpath=C:\\OS2\r\nSET TMP=C:\\X\r\n");
  ::setenv("PMSFX_CP_TEST_VALUE", "HOST", 1);
  ::setenv("TMP", "C:\\TEMP", 1);
  // Must come after CONFIG.SYS and the host variables are in place, because the environment is
  // built from both.
  cp_env_reset();
  PCSZ value = nullptr;
  // Names are found without regard to case, and the SET keyword in CONFIG.SYS may be in lower case
  // too.
  ASSERT_EQ(DosScanEnv("path", &value), NO_ERROR);
  EXPECT_STREQ(value, "C:\\OS2;C:\\");
  ASSERT_EQ(DosScanEnv("DPATH", &value), NO_ERROR);
  EXPECT_STREQ(value, "C:\\OS2");
  ASSERT_EQ(DosScanEnv("TMP", &value), NO_ERROR);
  // The host's TMP wins over the C:\X that CONFIG.SYS sets.
  EXPECT_STREQ(value, "C:\\TEMP");
  EXPECT_EQ(DosScanEnv("PMSFX_CP_TEST_VALUE", &value), ULONG{ERROR_ENVVAR_NOT_FOUND});
  EXPECT_EQ(DosScanEnv("HOME", &value), ULONG{ERROR_ENVVAR_NOT_FOUND});
  cp_env_set("Mine", "1");
  ASSERT_EQ(DosScanEnv("MINE", &value), NO_ERROR);
  EXPECT_STREQ(value, "1");
  // An empty value removes the variable, so the look-up fails instead of giving an empty string.
  cp_env_set("MINE", "");
  EXPECT_EQ(DosScanEnv("MINE", &value), ULONG{ERROR_ENVVAR_NOT_FOUND});
  ::unsetenv("PMSFX_CP_TEST_VALUE");
  ::unsetenv("TMP");
  // Rebuilt after the host variables are removed, so that later tests do not see this test's
  // values.
  cp_env_reset();
}

TEST_F(FileTest, MemoryBlocksAreZeroedAndFreedOnce) {
  PVOID p = nullptr;
  ASSERT_EQ(DosAllocMem(&p, 5000, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
  const char* bytes = static_cast<const char*>(p);
  EXPECT_EQ(std::count(bytes, bytes + 5000, 0), 5000);
  EXPECT_EQ(DosFreeMem(p), NO_ERROR);
  // The pointer still holds the old address, which no longer names a block.
  EXPECT_EQ(DosFreeMem(p), ULONG{ERROR_INVALID_ADDRESS});
  EXPECT_EQ(DosAllocMem(&p, 0, PAG_COMMIT | PAG_READ), ULONG{ERROR_INVALID_PARAMETER});
}

}  // namespace
}  // namespace pmsfx::testing
