// Directory enumeration.
#include <vector>

#include "cp_fixture.h"

namespace pmsfx::testing {
namespace {

class FindTest : public CpTest {
 protected:
  void SetUp() override {
    CpTest::SetUp();
    make_dir('C', "Tools/old");
    make_dir('C', "Tools/Beta");
    make_dir('C', "Tools/alpha.d");
    make_file('C', "Tools/readme.txt");
    make_file('C', "Tools/NOTES.TXT");
    make_file('C', "Tools/Hidden.txt");
    FILESTATUS3 fs;
    ASSERT_EQ(DosQueryPathInfo("C:\\Tools\\Hidden.txt", FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
    // Only the hidden bit is added to the record just read. The searches below list this file only
    // when they ask for FILE_HIDDEN.
    fs.attrFile |= FILE_HIDDEN;
    ASSERT_EQ(DosSetPathInfo("C:\\Tools\\Hidden.txt", FIL_STANDARD, &fs, sizeof fs, 0), NO_ERROR);
  }

  // Names one per call, as the directory chooser enumerates them.
  static std::vector<std::string> one_by_one(const char* spec, ULONG attr) {
    std::vector<std::string> names;
    // HDIR_CREATE asks for a new handle, which the first call stores here and the later calls use.
    HDIR h = HDIR_CREATE;
    FILEFINDBUF3 buf;
    ULONG count = 1;
    APIRET rc = DosFindFirst(spec, &h, attr, &buf, sizeof buf, &count, FIL_STANDARD);
    while (rc == NO_ERROR) {
      EXPECT_EQ(count, 1u);
      names.push_back(std::string(buf.achName, buf.cchName));
      // The count goes both ways: entries wanted on input, entries returned on output. It is
      // therefore set again before each call.
      count = 1;
      rc = DosFindNext(h, &buf, sizeof buf, &count);
    }
    // Every search must end with this error. One without matches gives it on the first call
    // already, so the loop never runs and the list stays empty.
    EXPECT_EQ(rc, ULONG{ERROR_NO_MORE_FILES});
    DosFindClose(h);
    return names;
  }
};

using Names = std::vector<std::string>;
// FILE_DIRECTORY alone lets directories appear among the files; MUST_HAVE_DIRECTORY also leaves
// out whatever is not one.
constexpr ULONG kDirsOnly = MUST_HAVE_DIRECTORY | FILE_DIRECTORY;

TEST_F(FindTest, DirectoriesWithDotEntries) {
  // Entries come sorted without regard to case: in plain byte order "Beta" would stand before
  // "alpha.d".
  EXPECT_EQ(one_by_one("C:\\TOOLS\\*", kDirsOnly), (Names{".", "..", "alpha.d", "Beta", "old"}));
  // The root has no "." and "..".
  EXPECT_EQ(one_by_one("C:\\*", kDirsOnly), (Names{"Tools"}));
  // The dot entries are directories: without FILE_DIRECTORY they are not listed.
  EXPECT_EQ(one_by_one("C:\\TOOLS\\*", FILE_NORMAL), (Names{"NOTES.TXT", "readme.txt"}));
}

TEST_F(FindTest, PatternsAndAttributes) {
  struct Case {
    const char* spec;
    ULONG attr;
    Names names;
  } cases[] = {
      {"C:\\Tools\\*.TXT", FILE_NORMAL, {"NOTES.TXT", "readme.txt"}},
      {"C:\\Tools\\*.txt", FILE_HIDDEN, {"Hidden.txt", "NOTES.TXT", "readme.txt"}},
      {"C:\\Tools\\*", MUST_HAVE_HIDDEN | FILE_HIDDEN, {"Hidden.txt"}},
      {"C:\\Tools\\?ETA", FILE_DIRECTORY, {"Beta"}},
      {"C:\\Tools\\*.*",
       FILE_DIRECTORY,
       {".", "..", "alpha.d", "Beta", "NOTES.TXT", "old", "readme.txt"}},
      {"c:/tools/README.TXT", FILE_NORMAL, {"readme.txt"}},
      {"C:\\Tools\\old\\*", kDirsOnly, {".", ".."}},
      {"C:\\Tools\\*.none", FILE_DIRECTORY, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(one_by_one(c.spec, c.attr), c.names) << c.spec;
}

TEST_F(FindTest, SeveralEntriesPerCallAreChained) {
  // Aligned because the entries in it are read in place as FILEFINDBUF3.
  alignas(4) char buf[4096];
  HDIR h = HDIR_CREATE;
  ULONG count = 100;
  ASSERT_EQ(DosFindFirst("C:\\TOOLS\\*", &h, kDirsOnly, buf, sizeof buf, &count, FIL_STANDARD),
            NO_ERROR);
  // 100 entries were allowed, but just five match: the two dot entries and three folders.
  ASSERT_EQ(count, 5u);
  Names names;
  for (char* p = buf;;) {
    auto* e = reinterpret_cast<FILEFINDBUF3*>(p);
    names.push_back(std::string(e->achName, e->cchName));
    EXPECT_TRUE(e->attrFile & FILE_DIRECTORY);
    // As in the attribute lists, the offset counts from the current entry and 0 marks the last
    // one.
    if (!e->oNextEntryOffset) break;
    p += e->oNextEntryOffset;
  }
  EXPECT_EQ(names, (Names{".", "..", "alpha.d", "Beta", "old"}));
  count = 1;
  // The first call already returned everything, so the search is at its end, though its handle
  // stays open until it is closed.
  EXPECT_EQ(DosFindNext(h, buf, sizeof buf, &count), ULONG{ERROR_NO_MORE_FILES});
  EXPECT_EQ(DosFindClose(h), NO_ERROR);
  EXPECT_EQ(DosFindClose(h), ULONG{ERROR_INVALID_HANDLE});
}

TEST_F(FindTest, FailuresOfTheFirstCall) {
  HDIR h = HDIR_CREATE;
  FILEFINDBUF3 buf;
  ULONG count = 1;
  EXPECT_EQ(DosFindFirst("C:\\NONE\\*", &h, kDirsOnly, &buf, sizeof buf, &count, FIL_STANDARD),
            ULONG{ERROR_PATH_NOT_FOUND});
  EXPECT_EQ(DosFindFirst("C:\\Tools\\x*", &h, kDirsOnly, &buf, sizeof buf, &count, FIL_STANDARD),
            ULONG{ERROR_NO_MORE_FILES});
  EXPECT_EQ(h, HDIR_CREATE);  // no handle was made
  EXPECT_EQ(DosFindFirst("F:\\*", &h, kDirsOnly, &buf, sizeof buf, &count, FIL_STANDARD),
            ULONG{ERROR_INVALID_DRIVE});
  // Set again because the calls before may have changed it.
  count = 1;
  // Eight bytes cannot hold even one entry, which is an error and not an empty result.
  EXPECT_EQ(DosFindFirst("C:\\Tools\\*", &h, kDirsOnly, &buf, 8, &count, FIL_STANDARD),
            ULONG{ERROR_BUFFER_OVERFLOW});
}

}  // namespace
}  // namespace pmsfx::testing
