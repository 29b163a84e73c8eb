// The directory chooser over emulated drives: the drive list, the container's listing and
// the entry field as the user picks drives and enters directories.
#include "dialogs/dir_chooser.h"

#include "../run/run_test_support.h"

namespace pmsfx::test {
namespace {

// Free bytes per drive number for the drive list; drives not named cannot be queried.
std::map<ULONG, std::uint64_t> free_bytes;

// Answers free-space queries from free_bytes, with one 512-byte sector per unit. 50 MB is 52428800
// bytes and comes out as 102400 available units; a remainder below 512 bytes is dropped.
APIRET fake_allocation(ULONG drive, FSALLOCATE& a) {
  auto it = free_bytes.find(drive);
  if (it == free_bytes.end()) return ERROR_INVALID_DRIVE;
  a = FSALLOCATE{};
  a.cSectorUnit = 1;
  a.cbSector = 512;
  a.cUnitAvail = static_cast<ULONG>(it->second / 512);
  return NO_ERROR;
}

// The page's client: the chooser's notifications reach it as they reach installer_hook.
MRESULT EXPENTRY page_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The chooser learns of user actions through this call. Without it, selecting a drive or
  // entering a record would leave the directory unchanged.
  if (msg == WM_CONTROL) chooser_control(mp1, mp2);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class DirChooser : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    write_payload({{}});
    // Made out of name order, while the tests expect listings sorted as GAMES, TOOLS and NEW, OLD.
    for (const char* dir : {"TOOLS/OLD", "TOOLS/NEW", "GAMES"})
      fs::create_directories(drive_d() / dir);
    // Drives 3, 4 and 5 are C:, D: and E:. E: can be queried but has nothing free, so the drive
    // list is expected to leave it out.
    free_bytes = {{3, 1200ull << 20}, {4, 50ull << 20}, {5, 0}};
    set_free_space_query(fake_allocation);
    // A known starting directory; the test without drives relies on finding it unchanged.
    std::snprintf(current_installation().chooser.dir, sizeof current_installation().chooser.dir,
                  "C:\\");
    WinRegisterClass(anchor_, "ChooserPage", page_proc, 0, 0);
    page_ = WinCreateWindow(HWND_DESKTOP, "ChooserPage", "Destination", WS_VISIBLE, 0, 0, 600, 400,
                            NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    // The page is both parent and owner of each control. The owner receives WM_CONTROL, so the
    // controls' notifications arrive in page_proc.
    container_ = WinCreateWindow(page_, WC_CONTAINER, "", WS_VISIBLE, 10, 100, 300, 250, page_,
                                 HWND_TOP, 10, nullptr, nullptr);
    entry_ = WinCreateWindow(page_, WC_ENTRYFIELD, "", WS_VISIBLE, 10, 60, 300, 20, page_, HWND_TOP,
                             11, nullptr, nullptr);
    drives_ = WinCreateWindow(page_, WC_LISTBOX, "", WS_VISIBLE, 320, 100, 250, 250, page_,
                              HWND_TOP, 12, nullptr, nullptr);
  }
  void TearDown() override {
    // Destroying the page takes its three child controls with it.
    WinDestroyWindow(page_);
    // The query hook outlives the fixture, so the fake is removed here before other tests run.
    set_free_space_query(nullptr);
    InstallerTest::TearDown();
  }

  std::vector<std::string> drive_items() const {
    std::vector<std::string> items;
    const LONG count = LONGFROMMR(WinSendMsg(drives_, LM_QUERYITEMCOUNT, nullptr, nullptr));
    for (LONG i = 0; i < count; ++i) {
      char text[80] = {};
      WinSendMsg(drives_, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
      items.push_back(text);
    }
    return items;
  }
  // Walks the container in item order: CMA_FIRST gives the first record, then CMA_NEXT is asked
  // relative to the last one until null comes back. The casts need core to sit at the start of
  // DirectoryRecord. The pointers belong to the container and hold only until it is filled again.
  std::vector<DirectoryRecord*> records() const {
    std::vector<DirectoryRecord*> out;
    auto* r = static_cast<DirectoryRecord*>(PVOIDFROMMR(
        WinSendMsg(container_, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
    while (r) {
      out.push_back(r);
      r = static_cast<DirectoryRecord*>(PVOIDFROMMR(WinSendMsg(
          container_, CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))));
    }
    return out;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (DirectoryRecord* r : records()) out.push_back(r->name);
    return out;
  }
  std::string entry_text() const {
    char text[300] = {};
    WinQueryWindowText(entry_, sizeof text, text);
    return text;
  }
  // The user enters the record of that name (double click or Enter).
  void enter(const std::string& name) {
    for (DirectoryRecord* r : records()) {
      if (name != r->name) continue;
      NOTIFYRECORDENTER notice{container_, TRUE, &r->core};
      // Sent rather than posted, so the chooser has finished changing directory when this returns.
      // 10 is the container's window id.
      WinSendMsg(page_, WM_CONTROL, MPFROM2SHORT(10, CN_ENTER), MPFROMP(&notice));
      // Leave at once: the chooser has listed another directory by now, and the remaining pointers
      // in this loop belong to the old listing.
      return;
    }
    // Marks the test as failed but lets the caller go on, so the expectations after it still
    // report.
    ADD_FAILURE() << "no record " << name;
  }

  HWND page_ = 0, container_ = 0, entry_ = 0, drives_ = 0;
};

TEST_F(DirChooser, DrivesWithFreeSpaceAreListedAndTheFirstIsShown) {
  fs::create_directories(drive_c() / "APPS");
  chooser_set_up(container_, entry_, drives_);
  EXPECT_EQ(drive_items(), (std::vector<std::string>{"Drive C: 1200 megabytes free.",
                                                     "Drive D: 50 megabytes free."}));
  EXPECT_EQ((std::vector<int>(current_installation().chooser.drive_numbers,
                              current_installation().chooser.drive_numbers +
                                  current_installation().chooser.drive_count)),
            (std::vector<int>{3, 4}));
  EXPECT_STREQ(current_installation().chooser.dir, "C:\\");
  // The entry field shows the chosen directory with APPS\SAMPLE added, not the bare directory kept
  // in chooser.dir.
  EXPECT_EQ(entry_text(), "C:\\APPS\\SAMPLE");
  const auto listed = names();
  // Looks for single names instead of comparing the whole list, so other directories on C: do not
  // matter.
  EXPECT_NE(std::find(listed.begin(), listed.end(), "APPS"), listed.end());
  EXPECT_EQ(std::find(listed.begin(), listed.end(), "."), listed.end());
  for (DirectoryRecord* r : records()) {
    EXPECT_EQ(r->icon, r->core.hptrIcon);
    // Compares addresses, not characters: the container must be given the record's own name
    // storage.
    EXPECT_EQ(r->core.pszName, r->name);
  }
}

TEST_F(DirChooser, EnteringDirectoriesAndGoingUp) {
  chooser_set_up(container_, entry_, drives_);
  // Item 1 is the second drive, D:. The list box notifies the page during this call, so the new
  // directory can be checked right after it.
  WinSendMsg(drives_, LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE));
  EXPECT_STREQ(current_installation().chooser.dir, "D:\\");
  // A root has no parent, so no .. entry is expected here.
  EXPECT_EQ(names(), (std::vector<std::string>{"GAMES", "TOOLS"}));

  struct Step {
    std::string enter, dir, entry;
    std::vector<std::string> listing;
  };
  // Each step starts where the one before ended, so their order matters: down through TOOLS to
  // OLD, then up twice to the root, where .. disappears from the listing again.
  const std::vector<Step> steps = {
      {"TOOLS", "D:\\TOOLS", "D:\\TOOLS\\APPS\\SAMPLE", {"..", "NEW", "OLD"}},
      {"OLD", "D:\\TOOLS\\OLD", "D:\\TOOLS\\OLD\\APPS\\SAMPLE", {".."}},
      {"..", "D:\\TOOLS", "D:\\TOOLS\\APPS\\SAMPLE", {"..", "NEW", "OLD"}},
      {"..", "D:\\", "D:\\APPS\\SAMPLE", {"GAMES", "TOOLS"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.dir);
    enter(s.enter);
    EXPECT_STREQ(current_installation().chooser.dir, s.dir.c_str());
    EXPECT_EQ(entry_text(), s.entry);
    EXPECT_EQ(names(), s.listing);
  }
  // Enter on empty space changes nothing.
  NOTIFYRECORDENTER nothing{container_, FALSE, nullptr};
  WinSendMsg(page_, WM_CONTROL, MPFROM2SHORT(10, CN_ENTER), MPFROMP(&nothing));
  EXPECT_STREQ(current_installation().chooser.dir, "D:\\");
}

TEST_F(DirChooser, SetUpAlwaysEndsAtTheFirstDrivesRoot) {
  std::snprintf(current_installation().chooser.dir, sizeof current_installation().chooser.dir,
                "D:\\TOOLS");
  // With C: gone, drive 4 is the first one listed. The stored D:\TOOLS is on that same drive, yet
  // set-up must still go back to its root.
  free_bytes = {{4, 10ull << 20}};
  chooser_set_up(container_, entry_, drives_);
  EXPECT_STREQ(current_installation().chooser.dir, "D:\\");
  EXPECT_EQ(drive_items(), std::vector<std::string>{"Drive D: 10 megabytes free."});
}

TEST_F(DirChooser, NoDriveLeavesTheEntryFieldAlone) {
  // Every query now fails with ERROR_INVALID_DRIVE, so there is no first drive to show.
  free_bytes.clear();
  WinSetWindowText(entry_, "untouched");
  chooser_set_up(container_, entry_, drives_);
  EXPECT_TRUE(drive_items().empty());
  EXPECT_STREQ(current_installation().chooser.dir, "C:\\");
  EXPECT_EQ(entry_text(), "untouched");
}

TEST(FreeMegabytes, AreTruncated) {
  FSALLOCATE a{};
  a.cSectorUnit = 1;
  a.cbSector = 1;
  // One byte short of 2 MB (2 * 1048576 - 1), which must give 1 and not round up to 2.
  a.cUnitAvail = 2097151;
  EXPECT_EQ(free_megabytes(a), 1u);
  a.cUnitAvail = 1048575;
  EXPECT_EQ(free_megabytes(a), 0u);
  // 512 * 8 * 2^30 is 2^42 bytes, which a 32-bit product would wrap to 0. Divided by 2^20 it gives
  // 2^22, or 4194304.
  a.cbSector = 512;
  a.cSectorUnit = 8;
  a.cUnitAvail = 1u << 30;  // 4 TiB
  EXPECT_EQ(free_megabytes(a), 4194304u);
}

}  // namespace
}  // namespace pmsfx::test
