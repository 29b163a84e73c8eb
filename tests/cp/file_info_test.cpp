// Time stamps and attributes through DosQueryPathInfo and DosSetPathInfo.
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "cp_fixture.h"

namespace pmsfx::testing {
namespace {

// The year is stored as its distance from 1980, so 1997 becomes 17; earlier years cannot be
// expressed.
FDATE date(int y, int m, int d) {
  FDATE v;
  v.year = static_cast<USHORT>(y - 1980), v.month = static_cast<USHORT>(m),
  v.day = static_cast<USHORT>(d);
  return v;
}
// Seconds are stored in units of two and an odd second is rounded down: 31 becomes 15 units, which
// read back as 30.
FTIME time_of(int h, int m, int s) {
  FTIME v;
  v.hours = static_cast<USHORT>(h), v.minutes = static_cast<USHORT>(m),
  v.twosecs = static_cast<USHORT>(s / 2);
  return v;
}
// The stamps are packed into two bytes, so comparing those bytes compares all the fields at once.
bool same(FDATE a, FDATE b) { return std::memcmp(&a, &b, 2) == 0; }
bool same(FTIME a, FTIME b) { return std::memcmp(&a, &b, 2) == 0; }

using FileInfoTest = CpTest;

TEST_F(FileInfoTest, StampsRoundTripWithTwoSecondGranularity) {
  make_file('C', "App/Prog.exe", "MZ");
  const char* path = "C:\\APP\\PROG.EXE";
  FILESTATUS3 fs;
  ASSERT_EQ(DosQueryPathInfo(path, FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
  EXPECT_EQ(fs.cbFile, 2u);
  EXPECT_EQ(fs.attrFile, std::uint32_t{FILE_ARCHIVED});
  // As the extraction driver does: one date and time for all three stamps.
  fs.fdateCreation = fs.fdateLastAccess = fs.fdateLastWrite = date(1997, 6, 15);
  fs.ftimeCreation = fs.ftimeLastAccess = fs.ftimeLastWrite = time_of(13, 45, 31);
  // The record still holds the attributes read above, so writing it back changes the stamps alone.
  // The attribute check further down relies on this.
  ASSERT_EQ(DosSetPathInfo(path, FIL_STANDARD, &fs, sizeof fs, 0), NO_ERROR);

  FILESTATUS3 back;
  ASSERT_EQ(DosQueryPathInfo(path, FIL_STANDARD, &back, sizeof back), NO_ERROR);
  EXPECT_TRUE(same(back.fdateLastWrite, date(1997, 6, 15)));
  // 31 seconds were asked for, but 31 / 2 = 15 units, hence 30.
  EXPECT_TRUE(same(back.ftimeLastWrite, time_of(13, 45, 30)));
  EXPECT_TRUE(same(back.fdateLastAccess, date(1997, 6, 15)));
  EXPECT_TRUE(same(back.ftimeCreation, time_of(13, 45, 30)));
  EXPECT_EQ(back.attrFile, fs.attrFile);

  // The host sees the same local time, seconds even.
  struct stat st;
  ASSERT_EQ(::stat(host('C', "App/Prog.exe").c_str(), &st), 0);
  struct tm lt {};
  // The stamps carry no time zone and are taken as local time, so the host's time must be
  // converted with localtime_r, not as UTC.
  localtime_r(&st.st_mtime, &lt);
  EXPECT_EQ(lt.tm_year + 1900, 1997);
  // Compares the time as seconds of the day: 46800 + 2700 + 30 = 49530.
  EXPECT_EQ(lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec, 13 * 3600 + 45 * 60 + 30);
}

// A file unpacked into a new file is stamped on its open handle: the same stamps and
// attributes as through its path. Files that existed before, or were made read-only when
// opened, are left to the path.
TEST_F(FileInfoTest, NewFilesAreStampedOnTheirHandleAsThroughTheirPath) {
  struct Case {
    const char* what;
    bool existed;
    ULONG attributes;
    APIRET expected;
  };
  const std::vector<Case> cases = {
      {"a new file", false, FILE_NORMAL, NO_ERROR},
      {"a new hidden file", false, FILE_HIDDEN, NO_ERROR},
      {"a replaced file", true, FILE_NORMAL, ERROR_NOT_SUPPORTED},
      {"a new read-only file", false, FILE_READONLY, ERROR_NOT_SUPPORTED},
  };
  FDATE d = date(2001, 2, 3);
  // The second is even, so the stamp can come back exactly.
  FTIME t = time_of(4, 5, 6);
  USHORT dw, tw;
  // cp_stamp_new_file takes the stamps as plain 16-bit words, so the packed bits are copied over
  // as they are.
  std::memcpy(&dw, &d, 2);
  std::memcpy(&tw, &t, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts without the file, whatever the previous one left; remove does not mind if
    // there is none.
    std::filesystem::remove(host('C', "N.TXT"));
    if (c.existed) make_file('C', "N.TXT");
    HFILE f = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen("C:\\N.TXT", &f, &action, 0, c.attributes,
                      OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                      OPEN_ACCESS_WRITEONLY, nullptr),
              NO_ERROR);
    // Stamped while the handle is open, then closed before the path is queried, so closing must
    // not disturb the stamps either.
    EXPECT_EQ(cp_stamp_new_file(f, dw, tw), c.expected);
    DosClose(f);
    // A refused file has no stamps to compare; the caller has to set them through the path.
    if (c.expected != NO_ERROR) continue;
    FILESTATUS3 back;
    ASSERT_EQ(DosQueryPathInfo("C:\\N.TXT", FIL_STANDARD, &back, sizeof back), NO_ERROR);
    for (FDATE got : {back.fdateCreation, back.fdateLastAccess, back.fdateLastWrite})
      EXPECT_TRUE(same(got, d));
    for (FTIME got : {back.ftimeCreation, back.ftimeLastAccess, back.ftimeLastWrite})
      EXPECT_TRUE(same(got, t));
    // Creating a file adds the archive bit to the attributes asked for: a hidden file reads back
    // as FILE_HIDDEN | FILE_ARCHIVED.
    EXPECT_EQ(back.attrFile, c.attributes | FILE_ARCHIVED);
  }
  // A number that is not an open handle is told apart from a file that may not be stamped this
  // way.
  EXPECT_EQ(cp_stamp_new_file(12345, dw, tw), ERROR_INVALID_HANDLE);
}

TEST_F(FileInfoTest, CreationStampIsKeptApartAndZeroStampsChangeNothing) {
  make_file('C', "F.TXT");
  FILESTATUS3 fs;
  ASSERT_EQ(DosQueryPathInfo("C:\\F.TXT", FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
  // The braces zero the access and write stamps, and a zero stamp means that the file's own is
  // left alone.
  FILESTATUS3 set{};
  set.fdateCreation = date(1995, 1, 2);
  set.ftimeCreation = time_of(3, 4, 6);
  // Attributes have no such "leave alone" value: zero is FILE_NORMAL and would clear them, so the
  // current ones are passed on.
  set.attrFile = fs.attrFile;
  ASSERT_EQ(DosSetPathInfo("C:\\F.TXT", FIL_STANDARD, &set, sizeof set, 0), NO_ERROR);
  FILESTATUS3 back;
  ASSERT_EQ(DosQueryPathInfo("C:\\F.TXT", FIL_STANDARD, &back, sizeof back), NO_ERROR);
  EXPECT_TRUE(same(back.fdateLastWrite, fs.fdateLastWrite));
  EXPECT_TRUE(same(back.ftimeLastWrite, fs.ftimeLastWrite));
  // If the creation stamp reads the same as the write stamp, there is no separate one to check and
  // the test accepts that.
  if (!same(back.fdateCreation, back.fdateLastWrite) ||
      !same(back.ftimeCreation, back.ftimeLastWrite)) {
    // The host keeps extended attributes: the creation stamp is its own.
    EXPECT_TRUE(same(back.fdateCreation, date(1995, 1, 2)));
    EXPECT_TRUE(same(back.ftimeCreation, time_of(3, 4, 6)));
  }
}

TEST_F(FileInfoTest, AttributesRoundTrip) {
  make_file('C', "A.DAT");
  make_dir('C', "DIR");
  // The cases run in order on the same two entries, so each starts from what the one before it
  // set. The last one for A.DAT clears every attribute, which the host check at the end depends
  // on.
  struct Case {
    const char* path;
    std::uint32_t set, expected;
  } cases[] = {
      {"C:\\A.DAT", FILE_READONLY | FILE_ARCHIVED, FILE_READONLY | FILE_ARCHIVED},
      {"C:\\A.DAT", FILE_HIDDEN | FILE_SYSTEM, FILE_HIDDEN | FILE_SYSTEM},
      {"C:\\A.DAT", FILE_NORMAL, FILE_NORMAL},
      {"C:\\DIR", FILE_DIRECTORY | FILE_HIDDEN, FILE_DIRECTORY | FILE_HIDDEN},
      {"C:\\DIR", FILE_NORMAL, FILE_DIRECTORY},  // the directory bit cannot be taken away
  };
  for (const Case& c : cases) {
    // All stamps are zero here, so only the attributes are changed.
    FILESTATUS3 fs{};
    fs.attrFile = c.set;
    ASSERT_EQ(DosSetPathInfo(c.path, FIL_STANDARD, &fs, sizeof fs, 0), NO_ERROR) << c.path;
    ASSERT_EQ(DosQueryPathInfo(c.path, FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
    EXPECT_EQ(fs.attrFile, c.expected) << c.path << " set " << c.set;
  }
  struct stat st;
  ASSERT_EQ(::stat(host('C', "A.DAT").c_str(), &st), 0);
  // The first case made the file read-only; clearing that attribute must give the owner's write
  // permission back on the host.
  EXPECT_TRUE(st.st_mode & S_IWUSR);
}

TEST_F(FileInfoTest, MissingPathsAndWrongLevels) {
  FILESTATUS3 fs{};
  EXPECT_EQ(DosQueryPathInfo("C:\\NONE", FIL_STANDARD, &fs, sizeof fs),
            ULONG{ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(DosSetPathInfo("C:\\NONE", FIL_STANDARD, &fs, sizeof fs, 0),
            ULONG{ERROR_FILE_NOT_FOUND});
  // With the parent folder missing as well, the error is about the path, not the file.
  EXPECT_EQ(DosQueryPathInfo("C:\\NO\\NONE", FIL_STANDARD, &fs, sizeof fs),
            ULONG{ERROR_PATH_NOT_FOUND});
  // 23 bytes are too few for a FILESTATUS3, and the call must say so instead of filling part of
  // it.
  EXPECT_EQ(DosQueryPathInfo("C:\\", FIL_STANDARD, &fs, 23), ULONG{ERROR_BUFFER_OVERFLOW});
  EXPECT_EQ(DosQueryPathInfo("C:\\", 4, &fs, sizeof fs), ULONG{ERROR_INVALID_LEVEL});
  char name[CCHMAXPATH];
  make_dir('C', "Mixed/Case");
  // Existing folders take their spelling from the disk, while the last name, which does not exist,
  // stays as given.
  ASSERT_EQ(DosQueryPathInfo("c:\\mixed\\CASE\\new", FIL_QUERYFULLNAME, name, sizeof name),
            NO_ERROR);
  EXPECT_STREQ(name, "C:\\Mixed\\Case\\new");
}

}  // namespace
}  // namespace pmsfx::testing
