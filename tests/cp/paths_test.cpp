// Path resolution: drives, current directories, separators, letter case, "..", links.
#include <filesystem>
#include <functional>
#include <vector>

#include "cp_fixture.h"
#include "platform/cp/cp_state.h"

namespace pmsfx::testing {
namespace {

class PathTest : public CpTest {
 protected:
  void SetUp() override {
    CpTest::SetUp();
    make_dir('C', "Apps/Sub");
    make_file('C', "Apps/Readme.TXT");
    make_dir('D', "Tools/Old");
    ASSERT_EQ(DosSetCurrentDir("C:\\APPS"), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("D:\\tools"), NO_ERROR);
  }
};

struct Case {
  const char* path;
  const char* expected;  // full OS/2 name, or "error N"
};

TEST_F(PathTest, ResolutionRules) {
  const std::string long_name(300, 'n');
  const std::string long_path = "C:\\" + std::string(130, 'a') + "\\" + std::string(130, 'b');
  const Case cases[] = {
      {"C:\\APPS\\SUB", "C:\\Apps\\Sub"},  // absolute, case from disk
      {"\\apps", "C:\\Apps"},              // root of the current drive
      {"sub", "C:\\Apps\\Sub"},            // current directory of C:
      {"D:old", "D:\\Tools\\Old"},         // current directory of D:
      {"D:", "D:\\Tools"},
      {"D:\\", "D:\\"},
      {"d:/tools/OLD", "D:\\Tools\\Old"},    // "/" separates too
      {"C:\\Apps//Sub\\", "C:\\Apps\\Sub"},  // empty components vanish
      {"..\\..", "C:\\"},                    // ".." stops at the root
      {"\\..\\..\\APPS", "C:\\Apps"},
      {"C:\\Apps\\.\\Sub\\..\\readme.txt", "C:\\Apps\\Readme.TXT"},
      {"Sub\\NewFile.Txt", "C:\\Apps\\Sub\\NewFile.Txt"},  // a new name keeps its case
      {"NEW\\FILE", "error 3"},                            // missing parent
      {"Readme.TXT\\x", "error 3"},                        // a file is no directory
      {"E:\\X", "error 15"},                               // unmapped drive
      {"1:\\X", "error 15"},
      {"a*b", "error 123"},  // wildcard outside a search
      {"a<b", "error 123"},
      {"", "error 3"},
      {long_name.c_str(), "error 206"},
      {long_path.c_str(), "error 206"},
  };
  for (const Case& c : cases) EXPECT_EQ(full(c.path), c.expected) << "path \"" << c.path << "\"";
}

TEST_F(PathTest, HostPathUsesTheSpellingOnDisk) {
  std::string h;
  ASSERT_EQ(cp_host_path("c:\\apps\\readme.txt", h), NO_ERROR);
  EXPECT_EQ(h, std::filesystem::canonical(host('C', "Apps/Readme.TXT")).string());
  ASSERT_EQ(cp_host_path("D:\\Tools\\NEW.TXT", h), NO_ERROR);
  EXPECT_EQ(h, std::filesystem::canonical(host('D', "Tools")).string() + "/NEW.TXT");
}

TEST_F(PathTest, NamesMatchWithoutCaseAndKeepTheirCaseWhenCreated) {
  HFILE f;
  ULONG action;
  ASSERT_EQ(DosOpen("c:\\apps\\NewFile.Dat", &f, &action, 0, FILE_NORMAL,
                    OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS,
                    OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr),
            NO_ERROR);
  EXPECT_EQ(action, ULONG{FILE_CREATED});
  DosClose(f);
  EXPECT_TRUE(std::filesystem::exists(host('C', "Apps/NewFile.Dat")));
  // Any spelling finds it again, and none makes a second entry.
  ASSERT_EQ(DosOpen("C:\\APPS\\NEWFILE.DAT", &f, &action, 0, FILE_NORMAL,
                    OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY,
                    nullptr),
            NO_ERROR);
  EXPECT_EQ(action, ULONG{FILE_EXISTED});
  DosClose(f);
  EXPECT_EQ(DosCreateDir("C:\\aPPs", nullptr), ULONG{ERROR_ACCESS_DENIED});
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(host('C', "Apps"))) entries += e.exists();
  EXPECT_EQ(entries, 3);  // Sub, Readme.TXT, NewFile.Dat
}

TEST_F(PathTest, LinksLeadingOutOfTheDriveAreRefused) {
  make_dir('D', "secret");  // outside C:'s folder
  std::filesystem::create_directory_symlink(host('D', "secret"), host('C', "Apps/Out"));
  std::filesystem::create_symlink(host('D', "secret/new.txt"), host('C', "Dangling"));
  std::filesystem::create_directory_symlink(host('C', "Apps/Sub"), host('C', "In"));

  EXPECT_EQ(full("C:\\Apps\\Out"), "error 5");
  EXPECT_EQ(full("C:\\Apps\\Out\\x.txt"), "error 5");
  HFILE f;
  ULONG action;
  EXPECT_EQ(DosOpen("C:\\Dangling", &f, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW,
                    OPEN_ACCESS_WRITEONLY, nullptr),
            ULONG{ERROR_ACCESS_DENIED});
  EXPECT_EQ(std::fopen(host('D', "secret/new.txt").c_str(), "r"), nullptr);
  EXPECT_EQ(cp_fopen("C:\\Apps\\Out\\y.txt", "wb"), nullptr);
  EXPECT_TRUE(std::filesystem::is_empty(host('D', "secret")));

  // A link that stays inside the drive is followed.
  EXPECT_EQ(full("C:\\in"), "C:\\In");
  EXPECT_EQ(DosCreateDir("C:\\In\\Deeper", nullptr), NO_ERROR);
  EXPECT_TRUE(std::filesystem::is_directory(host('C', "Apps/Sub/Deeper")));
}

// Folders found before are remembered to shorten later walks; whatever changes on the host
// in between, the answer stays the one a walk from the drive's root gives.
TEST_F(PathTest, RememberedFoldersNeverOutliveTheirChecks) {
  namespace fs = std::filesystem;
  make_dir('D', "secret/Sub");  // outside C:'s folder
  EXPECT_EQ(full("C:\\Apps\\Sub\\x"), "C:\\Apps\\Sub\\x");
  // The last folder replaced by a link out of the drive, then by a new folder.
  fs::rename(host('C', "Apps/Sub"), host('C', "Apps/Sub.old"));
  fs::create_directory_symlink(host('D', "secret/Sub"), host('C', "Apps/Sub"));
  EXPECT_EQ(full("C:\\Apps\\Sub\\x"), "error 5");
  fs::remove(host('C', "Apps/Sub"));
  make_file('C', "Apps/Sub/y");
  EXPECT_EQ(full("C:\\Apps\\Sub\\Y"), "C:\\Apps\\Sub\\y");
  // A folder on the way replaced by a link out of the drive.
  fs::rename(host('C', "Apps"), host('C', "Apps.old"));
  fs::create_directory_symlink(host('D', "secret"), host('C', "Apps"));
  EXPECT_EQ(full("C:\\Apps\\Sub\\x"), "error 5");
  fs::remove(host('C', "Apps"));
  fs::rename(host('C', "Apps.old"), host('C', "Apps"));
  // A spelling found without regard to case gives way to an exact one that appears later.
  EXPECT_EQ(full("C:\\APPS\\SUB\\z"), "C:\\Apps\\Sub\\z");
  make_dir('C', "APPS/SUB");
  EXPECT_EQ(full("C:\\APPS\\SUB\\z"), "C:\\APPS\\SUB\\z");
}

// A folder read once answers later look-ups from its index; every change made on the host
// behind the Control Program's back shows in the next answer all the same.
TEST_F(PathTest, FolderIndexesFollowEveryChangeOnTheHost) {
  namespace fs = std::filesystem;
  make_dir('C', "Apps");
  make_file('C', "Apps/seen.txt");
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* path;
    const char* expected;
  };
  const std::vector<Step> steps = {
      {"a miss reads the folder", [] {}, "C:\\Apps\\NEW.TXT", "C:\\Apps\\NEW.TXT"},
      {"a name made on the host in another case", [&] { make_file('C', "Apps/new.txt"); },
       "C:\\Apps\\NEW.TXT", "C:\\Apps\\new.txt"},
      {"a smaller spelling made later wins", [&] { make_file('C', "Apps/NEw.txt"); },
       "C:\\Apps\\new.TXT", "C:\\Apps\\NEw.txt"},
      {"an exact spelling wins over both", [&] { make_file('C', "Apps/nEW.TXT"); },
       "C:\\Apps\\nEW.TXT", "C:\\Apps\\nEW.TXT"},
      {"names removed on the host",
       [&] {
         for (const char* n : {"Apps/new.txt", "Apps/NEw.txt", "Apps/nEW.TXT"})
           fs::remove(host('C', n));
       },
       "C:\\Apps\\NEW.TXT", "C:\\Apps\\NEW.TXT"},
      {"a name renamed on the host",
       [&] { fs::rename(host('C', "Apps/seen.txt"), host('C', "Apps/Moved.txt")); },
       "C:\\Apps\\MOVED.TXT", "C:\\Apps\\Moved.txt"},
      {"the folder replaced by another",
       [&] {
         fs::rename(host('C', "Apps"), host('C', "Apps.old"));
         make_file('C', "Apps/other.txt");
       },
       "C:\\Apps\\OTHER.TXT", "C:\\Apps\\other.txt"},
      {"and its old names gone with it", [] {}, "C:\\Apps\\MOVED.TXT", "C:\\Apps\\MOVED.TXT"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(full(step.path), step.expected);
  }
  // Its own creations are in the index at once.
  HFILE f = 0;
  ULONG action = 0;
  ASSERT_EQ(DosOpen("C:\\Apps\\Made.txt", &f, &action, 0, FILE_NORMAL,
                    OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS, OPEN_ACCESS_WRITEONLY,
                    nullptr),
            NO_ERROR);
  DosClose(f);
  EXPECT_EQ(DosOpen("C:\\Apps\\MADE.TXT", &f, &action, 0, FILE_NORMAL,
                    OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS, OPEN_ACCESS_WRITEONLY,
                    nullptr),
            ERROR_OPEN_FAILED);
}

TEST_F(PathTest, DotDotNeverLeavesTheDrive) {
  std::string h;
  ASSERT_EQ(cp_host_path("C:\\..\\..\\..\\d", h), NO_ERROR);
  EXPECT_EQ(h, std::filesystem::canonical(host('C')).string() + "/d");
  EXPECT_FALSE(exists("C:\\..\\d\\Tools"));
}

TEST_F(PathTest, EachDriveKeepsItsCurrentDirectory) {
  ULONG disk, logical;
  ASSERT_EQ(DosQueryCurrentDisk(&disk, &logical), NO_ERROR);
  EXPECT_EQ(disk, 3u);
  EXPECT_EQ(logical, (1ul << 2) | (1ul << 3));

  // Setting D:'s directory leaves the current drive alone.
  ASSERT_EQ(DosSetCurrentDir("D:OLD"), NO_ERROR);
  ASSERT_EQ(DosQueryCurrentDisk(&disk, &logical), NO_ERROR);
  EXPECT_EQ(disk, 3u);
  BYTE buf[CCHMAXPATH];
  ULONG cb = sizeof buf;
  ASSERT_EQ(DosQueryCurrentDir(4, buf, &cb), NO_ERROR);
  EXPECT_STREQ(reinterpret_cast<char*>(buf), "Tools\\Old");
  cb = sizeof buf;
  ASSERT_EQ(DosQueryCurrentDir(0, buf, &cb), NO_ERROR);
  EXPECT_STREQ(reinterpret_cast<char*>(buf), "Apps");

  ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
  EXPECT_EQ(full("x"), "D:\\Tools\\Old\\x");
  EXPECT_EQ(full("C:x"), "C:\\Apps\\x");
  ASSERT_EQ(DosSetCurrentDir("\\"), NO_ERROR);
  cb = sizeof buf;
  ASSERT_EQ(DosQueryCurrentDir(0, buf, &cb), NO_ERROR);
  EXPECT_STREQ(reinterpret_cast<char*>(buf), "");

  // Failures change nothing.
  EXPECT_EQ(DosSetDefaultDisk(5), ULONG{ERROR_INVALID_DRIVE});
  EXPECT_EQ(DosSetCurrentDir("C:\\Apps\\Readme.TXT"), ULONG{ERROR_PATH_NOT_FOUND});
  EXPECT_EQ(DosSetCurrentDir("C:\\Nowhere"), ULONG{ERROR_PATH_NOT_FOUND});
  cb = 3;
  EXPECT_EQ(DosQueryCurrentDir(3, buf, &cb), ULONG{ERROR_BUFFER_OVERFLOW});
  EXPECT_EQ(cb, 5u);
  EXPECT_EQ(DosQueryCurrentDir(5, buf, &cb), ULONG{ERROR_INVALID_DRIVE});
  ASSERT_EQ(DosQueryCurrentDisk(&disk, &logical), NO_ERROR);
  EXPECT_EQ(disk, 4u);
}

// The restart device under every spelling a path may give it, and names that only look like it.
TEST(RestartDeviceName, IsKnownUnderEverySpellingAndNothingElse) {
  struct NameCase {
    const char* path;
    bool device;
  };
  const NameCase cases[] = {
      {"\\DEV\\DOS$", true},
      {"\\dev\\dos$", true},
      {"C:\\DEV\\DOS$", true},
      {"d:/dev/Dos$", true},
      {"/DEV\\DOS$", true},
      {"\\DEV\\DOS", false},
      {"\\DEV\\DOS$X", false},
      {"DEV\\DOS$", false},
      {"C:", false},
      {"", false},
      {"\\DEV\\\\DOS$", false},
      {"C:\\DEV\\DOS$\\", false},
  };
  for (const NameCase& c : cases) EXPECT_EQ(cp::is_restart_device(c.path), c.device) << c.path;
  EXPECT_FALSE(cp::is_restart_device(nullptr));
}

}  // namespace
}  // namespace pmsfx::testing
