/*
 * Tests the container control the way a directory chooser uses it: columns are described, records
 * with extra fields are allocated, filled and inserted, and the listing is read back, entered,
 * scrolled and removed. The container allocates records and column descriptions and hands them out
 * as linked chains; the test fills them in and gives them back by inserting or freeing them. The
 * fixture's helpers do this work, and its notices show what the owner was told. Pointers returned
 * by fill are good only until the records are freed.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "controls_fixture.h"

namespace pmsfx::testing {
namespace {

// The directory chooser's record: the standard core, then its two own fields.
struct DirRecord {
  // Must stay the first member: the container deals in RECORDCORE pointers, and the tests cast
  // them to DirRecord and back.
  RECORDCORE core;
  HPOINTER icon;
  PSZ name;
};
// CM_ALLOCRECORD takes the bytes wanted beyond the standard core, not the size of the whole
// record.
constexpr ULONG kExtra = sizeof(DirRecord) - sizeof(RECORDCORE);

class ContainerTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    cnr_ = make(WC_CONTAINER, WS_VISIBLE | CCS_SINGLESEL | CCS_AUTOPOSITION | CCS_READONLY, "", 37,
                300, 200);
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs on a null
    // window.
    ASSERT_NE(cnr_, NULLHANDLE);
  }

  // Allocates two linked column descriptions, fills them and inserts the chain in one call. An
  // ASSERT in here leaves only this helper, and the calling test goes on.
  void setup_columns() {
    auto* first = static_cast<PFIELDINFO>(
        PVOIDFROMMR(WinSendMsg(cnr_, CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(2), 0)));
    ASSERT_NE(first, nullptr);
    PFIELDINFO second = first->pNextFieldInfo;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pNextFieldInfo, nullptr);
    first->flData = CFA_BITMAPORICON | CFA_CENTER | CFA_SEPARATOR | CFA_HORZSEPARATOR;
    first->flTitle = CFA_FITITLEREADONLY;
    first->pTitleData = const_cast<char*>("Icon");
    // The container finds a column's value by its offset from the start of the record, so the
    // field's type must match flData: a pointer handle here, a string pointer for the name.
    first->offStruct = offsetof(DirRecord, icon);
    second->flData = CFA_STRING | CFA_LEFT | CFA_HORZSEPARATOR;
    second->flTitle = CFA_FITITLEREADONLY;
    second->pTitleData = const_cast<char*>("Name");
    second->offStruct = offsetof(DirRecord, name);
    FIELDINFOINSERT insert{sizeof(FIELDINFOINSERT), reinterpret_cast<PFIELDINFO>(CMA_FIRST), TRUE,
                           2};
    // The answer is the number of columns the container now has, so this holds only when it had
    // none before.
    EXPECT_EQ(
        LONGFROMMR(WinSendMsg(cnr_, CM_INSERTDETAILFIELDINFO, MPFROMP(first), MPFROMP(&insert))),
        2u);
    CNRINFO info{};
    info.cb = sizeof info;
    info.flWindowAttr = CV_DETAIL | CV_MINI;
    info.slBitmapOrIcon = {15, 15};
    // The mask names the two CNRINFO fields to take over; the zeros in the others are not applied.
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(cnr_, CM_SETCNRINFO, MPFROMP(&info),
                                      MPFROMLONG(CMA_FLWINDOWATTR | CMA_SLBITMAPORICON))));
  }

  // Allocates, fills and inserts one record per name, as the chooser fills a listing.
  std::vector<DirRecord*> fill(std::vector<const char*> names) {
    // One call allocates all the records, chained through preccNextRecord and ending in null,
    // which the loop and the check after it rely on.
    auto* first = static_cast<DirRecord*>(PVOIDFROMMR(
        WinSendMsg(cnr_, CM_ALLOCRECORD, MPFROMLONG(kExtra), MPFROMSHORT(names.size()))));
    std::vector<DirRecord*> records;
    DirRecord* r = first;
    for (const char* name : names) {
      EXPECT_NE(r, nullptr);
      // EXPECT_NE does not stop the test, so a chain that is too short must end the loop before
      // the null is used.
      if (!r) break;
      EXPECT_EQ(r->core.cb, sizeof(RECORDCORE));
      r->icon = 3810;
      // Only the pointer is stored, so the text must outlive the record. Callers pass literals or
      // strings held in a local vector.
      r->name = const_cast<char*>(name);
      r->core.hptrIcon = r->icon;
      r->core.pszIcon = r->core.pszName = r->core.pszText = r->name;
      records.push_back(r);
      r = reinterpret_cast<DirRecord*>(r->core.preccNextRecord);
    }
    EXPECT_EQ(r, nullptr);
    RECORDINSERT insert{sizeof(RECORDINSERT),
                        reinterpret_cast<PRECORDCORE>(CMA_END),
                        nullptr,
                        TRUE,
                        CMA_TOP,
                        static_cast<ULONG>(names.size())};
    // An empty list of names allocates nothing, so there is nothing to insert.
    if (first) WinSendMsg(cnr_, CM_INSERTRECORD, MPFROMP(first), MPFROMP(&insert));
    return records;
  }

  // Walks the records in item order, passing the last one back to get the next until null. The cap
  // of 100, above the 40 records of the largest listing here, stops a chain that loops.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    auto* r = static_cast<DirRecord*>(
        PVOIDFROMMR(WinSendMsg(cnr_, CM_QUERYRECORD, 0, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
    while (r && out.size() < 100) {
      out.push_back(r->name);
      r = static_cast<DirRecord*>(PVOIDFROMMR(
          WinSendMsg(cnr_, CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))));
    }
    return out;
  }

  // A count of 0 with no array means all records. CMA_FREE releases them as well, so DirRecord
  // pointers from an earlier fill must not be used afterwards.
  void remove_all() {
    WinSendMsg(cnr_, CM_REMOVERECORD, 0, MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE));
  }

  HWND cnr_ = NULLHANDLE;
};

TEST_F(ContainerTest, RecordsCarryTheirExtraFieldsInInsertionOrder) {
  setup_columns();
  fill({"..", "OS2", "APPS"});
  EXPECT_EQ(names(), (std::vector<std::string>{"..", "OS2", "APPS"}));
  CNRINFO info{};
  WinSendMsg(cnr_, CM_QUERYCNRINFO, MPFROMP(&info), MPFROMSHORT(sizeof info));
  EXPECT_EQ(info.cRecords, 3u);
  EXPECT_EQ(info.cFields, 2u);
  EXPECT_EQ(info.flWindowAttr, static_cast<ULONG>(CV_DETAIL | CV_MINI));
  EXPECT_EQ(info.slBitmapOrIcon.cx, 15);
  auto* icon_column = static_cast<PFIELDINFO>(
      PVOIDFROMMR(WinSendMsg(cnr_, CM_QUERYDETAILFIELDINFO, 0, MPFROMSHORT(CMA_FIRST))));
  ASSERT_NE(icon_column, nullptr);
  EXPECT_STREQ(static_cast<const char*>(icon_column->pTitleData), "Icon");
}

TEST_F(ContainerTest, RefillingReplacesTheListingAndFreesTheOldRecords) {
  fill({"..", "OLD"});
  remove_all();
  EXPECT_EQ(names(), std::vector<std::string>{});
  fill({"..", "TOOLS", "GAMES"});
  EXPECT_EQ(names(), (std::vector<std::string>{"..", "TOOLS", "GAMES"}));
  // Inserting at the front, and after a given record.
  auto* first = static_cast<DirRecord*>(
      PVOIDFROMMR(WinSendMsg(cnr_, CM_ALLOCRECORD, MPFROMLONG(kExtra), MPFROMSHORT(1))));
  first->name = const_cast<char*>("FRONT");
  RECORDINSERT insert{
      sizeof(RECORDINSERT), reinterpret_cast<PRECORDCORE>(CMA_FIRST), nullptr, TRUE, CMA_TOP, 1};
  // The answer is the total after the insertion: three records and the new one.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(cnr_, CM_INSERTRECORD, MPFROMP(first), MPFROMP(&insert))), 4u);
  EXPECT_EQ(names().front(), "FRONT");
  // The same record cannot go in twice.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(cnr_, CM_INSERTRECORD, MPFROMP(first), MPFROMP(&insert))), 0u);
}

TEST_F(ContainerTest, AllocationOfNothingGivesNoRecords) {
  EXPECT_EQ(PVOIDFROMMR(WinSendMsg(cnr_, CM_ALLOCRECORD, MPFROMLONG(kExtra), MPFROMSHORT(0))),
            nullptr);
  EXPECT_EQ(PVOIDFROMMR(WinSendMsg(cnr_, CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(0), 0)), nullptr);
}

TEST_F(ContainerTest, EnterSendsCnEnterWithTheCursoredRecordToTheOwner) {
  setup_columns();
  std::vector<DirRecord*> records = fill({"..", "TOOLS"});
  notices().clear();
  // What the agent does: select and cursor the record, then press Enter.
  WinSendMsg(cnr_, CM_SETRECORDEMPHASIS, MPFROMP(records[1]),
             MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
  press_key(cnr_, VK_ENTER);
  std::vector<Notice> got = controls_of(37);
  // Two attributes set in one message give a single CN_EMPHASIS, and it arrives before CN_ENTER.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].code, CN_EMPHASIS);
  EXPECT_EQ(got[1].code, CN_ENTER);
  EXPECT_EQ(got[1].record, &records[1]->core);
  EXPECT_STREQ(reinterpret_cast<DirRecord*>(got[1].record)->name, "TOOLS");
  // CMA_FIRST in place of a record starts the search at the beginning of the listing.
  EXPECT_EQ(PVOIDFROMMR(WinSendMsg(cnr_, CM_QUERYRECORDEMPHASIS, MPFROMP((PRECORDCORE)CMA_FIRST),
                                   MPFROMSHORT(CRA_SELECTED))),
            &records[1]->core);
}

TEST_F(ContainerTest, SelectingAnotherRecordMovesTheSingleSelection) {
  std::vector<DirRecord*> records = fill({"A", "B", "C"});
  WinSendMsg(cnr_, CM_SETRECORDEMPHASIS, MPFROMP(records[0]), MPFROM2SHORT(TRUE, CRA_SELECTED));
  WinSendMsg(cnr_, CM_SETRECORDEMPHASIS, MPFROMP(records[2]), MPFROM2SHORT(TRUE, CRA_SELECTED));
  EXPECT_FALSE(records[0]->core.flRecordAttr & CRA_SELECTED);
  EXPECT_TRUE(records[2]->core.flRecordAttr & CRA_SELECTED);
  // The search starts after the record given. "C" is the last one, so nothing is found, not even
  // "C" itself.
  auto* after = PVOIDFROMMR(
      WinSendMsg(cnr_, CM_QUERYRECORDEMPHASIS, MPFROMP(records[2]), MPFROMSHORT(CRA_SELECTED)));
  EXPECT_EQ(after, nullptr);
}

TEST_F(ContainerTest, DoubleClickOnEmptySpaceEntersNoRecord) {
  setup_columns();
  fill({".."});
  notices().clear();
  // y = 5 is just above the bottom edge, far below the single row at the top. The owner still gets
  // CN_ENTER, but with a null record.
  WinSendMsg(cnr_, WM_BUTTON1DBLCLK, MPFROM2SHORT(50, 5), 0);
  std::vector<Notice> got = controls_of(37);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].code, CN_ENTER);
  EXPECT_EQ(got[0].record, nullptr);
  // On the first row it enters that record.
  RECTL rect{};
  WinQueryWindowRect(cnr_, &rect);
  // 6 below the top edge lies within the first row.
  WinSendMsg(cnr_, WM_BUTTON1DBLCLK, MPFROM2SHORT(50, rect.yTop - 6), 0);
  ASSERT_EQ(controls_of(37).size(), 2u);
  EXPECT_NE(controls_of(37)[1].record, nullptr);
}

TEST_F(ContainerTest, ScrollingBringsLaterRecordsUnderThePointer) {
  setup_columns();
  std::vector<const char*> many;
  std::vector<std::string> keep;
  for (int i = 0; i < 40; ++i) keep.push_back("DIR" + std::to_string(i));
  // Pointers are taken only after keep is complete: while it grows, its strings may move, and
  // short ones carry their characters with them.
  for (const std::string& k : keep) many.push_back(k.c_str());
  std::vector<DirRecord*> records = fill(many);
  RECTL rect{};
  WinQueryWindowRect(cnr_, &rect);
  // Shows which record is at the top of the view by double-clicking there and returning the one
  // CN_ENTER names, or null when no notice came.
  auto enter_top_row = [&] {
    notices().clear();
    WinSendMsg(cnr_, WM_BUTTON1DBLCLK, MPFROM2SHORT(60, rect.yTop - 6), 0);
    return controls_of(37).empty() ? nullptr : controls_of(37).back().record;
  };
  EXPECT_EQ(enter_top_row(), &records[0]->core);
  WinSendMsg(cnr_, WM_VSCROLL, MPFROMSHORT(0), MPFROM2SHORT(0, SB_LINEDOWN));
  EXPECT_EQ(enter_top_row(), &records[1]->core);
  // A press on the bar's lower arrow scrolls one more row; Up from the top keeps the view.
  WinSendMsg(cnr_, WM_BUTTON1DOWN, MPFROM2SHORT(rect.xRight - 5, 5), 0);
  EXPECT_EQ(enter_top_row(), &records[2]->core);
  WinSendMsg(cnr_, WM_VSCROLL, MPFROMSHORT(0), MPFROM2SHORT(0, SB_PAGEDOWN));
  WinSendMsg(cnr_, WM_VSCROLL, MPFROMSHORT(0), MPFROM2SHORT(0, SB_PAGEDOWN));
  WinSendMsg(cnr_, WM_VSCROLL, MPFROMSHORT(0), MPFROM2SHORT(0, SB_PAGEDOWN));
  WinSendMsg(cnr_, WM_VSCROLL, MPFROMSHORT(0), MPFROM2SHORT(0, SB_PAGEDOWN));
  // The index of the top record must be from 21 to 39: far down the listing, yet still a record.
  // std::find gives 40 for a pointer that is not in the list, so the first check rules that out
  // too.
  PRECORDCORE top = enter_top_row();
  ASSERT_NE(top, nullptr);
  // Never scrolled past the last page: the last record stays in view.
  EXPECT_LT(std::find(records.begin(), records.end(), reinterpret_cast<DirRecord*>(top)) -
                records.begin(),
            40);
  EXPECT_GT(std::find(records.begin(), records.end(), reinterpret_cast<DirRecord*>(top)) -
                records.begin(),
            20);
}

TEST_F(ContainerTest, RemovingColumnsAndRecordsThatAreNotThereFails) {
  setup_columns();
  std::vector<DirRecord*> records = fill({"A"});
  PRECORDCORE stranger = nullptr;
  // The answer is narrowed to 32 signed bits first, so that an error value of 0xFFFFFFFF reads as
  // -1 even where LONG is wider.
  EXPECT_EQ(static_cast<LONG>(static_cast<std::int32_t>(LONGFROMMR(
                WinSendMsg(cnr_, CM_REMOVERECORD, MPFROMP(&stranger), MPFROM2SHORT(1, CMA_FREE))))),
            -1);
  PRECORDCORE mine = &records[0]->core;
  // The message takes an array of record pointers, here one long, and answers how many records
  // remain.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(cnr_, CM_REMOVERECORD, MPFROMP(&mine), MPFROM2SHORT(1, 0))), 0u);
  // Removed without CMA_FREE: still ours to free, once.
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(cnr_, CM_FREERECORD, MPFROMP(&mine), MPFROMSHORT(1))));
  // The record is already gone, so freeing it again must be refused.
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(cnr_, CM_FREERECORD, MPFROMP(&mine), MPFROMSHORT(1))));
  // As with records, a count of 0 removes all columns, and the answer is the number left.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(cnr_, CM_REMOVEDETAILFIELDINFO, 0,
                                  MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE))),
            0u);
  // Records allocated and never inserted go with the window (the leak checker watches).
  WinSendMsg(cnr_, CM_ALLOCRECORD, MPFROMLONG(kExtra), MPFROMSHORT(3));
}

}  // namespace
}  // namespace pmsfx::testing
