/*
 * Sends list box messages to a real control and checks its replies, its scrolling and the notices
 * its owner records. A list is filled through list_with and then read back by item index, mostly
 * by walking the selection from one selected item to the next. Messages are sent, not posted, so
 * the owner's record is complete when the call returns. That record also holds what earlier steps
 * caused, so tests that compare notices empty it first.
 */
#include <vector>

#include "controls_fixture.h"

namespace pmsfx::testing {
namespace {

class ListBoxTest : public ControlsTest {
 protected:
  // Items are appended, so their indexes follow the order of the vector. The id 306 is the one the
  // notice checks expect.
  HWND list_with(ULONG style, std::vector<const char*> items) {
    HWND list = make(WC_LISTBOX, WS_VISIBLE | style, "", 306, 200, 160);
    for (const char* item : items)
      WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item));
    return list;
  }
  // The reply's low half is unsigned; the cast back to SHORT makes it comparable with the negative
  // LIT_NONE.
  static SHORT selection_after(HWND list, SHORT after) {
    return static_cast<SHORT>(
        SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(after), 0)));
  }
  // The walk the package dialog makes: from LIT_FIRST, each query after the previous item.
  static std::vector<SHORT> walk(HWND list) {
    std::vector<SHORT> out;
    for (SHORT i = selection_after(list, LIT_FIRST); i != LIT_NONE; i = selection_after(list, i)) {
      out.push_back(i);
      // A control that kept returning the same item would otherwise hang the test; the walk gives
      // up at 101 entries and the comparison then fails.
      if (out.size() > 100) break;  // never loops for ever
    }
    return out;
  }
};

TEST_F(ListBoxTest, MultipleSelectionWalkVisitsEverySelectedItemOnce) {
  HWND list =
      list_with(LS_MULTIPLESEL | LS_NOADJUSTPOS, {"Base", "Docs", "Samples", "Tools", "Extras"});
  EXPECT_EQ(walk(list), std::vector<SHORT>{});
  for (SHORT i : {1, 3, 4}) WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
  EXPECT_EQ(walk(list), (std::vector<SHORT>{1, 3, 4}));
  // Taking out the middle item shows that the walk skips from 1 to 4 instead of ending at the gap.
  WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(3), MPFROMSHORT(FALSE));
  EXPECT_EQ(walk(list), (std::vector<SHORT>{1, 4}));
  // LIT_NONE as the index clears the whole selection at once.
  WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMSHORT(FALSE));
  EXPECT_EQ(walk(list), std::vector<SHORT>{});
}

TEST_F(ListBoxTest, SingleSelectionKeepsOneItemAndTheWalkEnds) {
  HWND list = list_with(0, {"Drive C:", "Drive D:", "Drive E:"});
  WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
  // Selecting item 2 takes the selection away from item 0, so the walk yields one entry and the
  // query after 2 gives LIT_NONE.
  WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));
  EXPECT_EQ(walk(list), std::vector<SHORT>{2});
}

TEST_F(ListBoxTest, SelectItemNotifiesTheOwnerWithLnSelect) {
  HWND list = list_with(0, {"a", "b"});
  notices().clear();
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE))));
  ASSERT_EQ(controls_of(306).size(), 1u);
  EXPECT_EQ(controls_of(306)[0], (Notice{WM_CONTROL, 306, LN_SELECT}));
  // Comparing two Notices ignores mp2, so the list's handle is checked separately.
  EXPECT_EQ(HWNDFROMMP(controls_of(306)[0].mp2), list);
  // An index past the end selects nothing and tells nobody.
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(7), MPFROMSHORT(TRUE))));
  EXPECT_EQ(controls_of(306).size(), 1u);
}

TEST_F(ListBoxTest, InsertionPlacesAndTexts) {
  HWND list = list_with(0, {});
  // The rows are applied in turn to one list, so each expected index depends on those above it.
  // Charlie sorts after alpha because case is ignored; by byte value the capital C would come
  // first and give 0. Index 99 is past the five items present, so the text is appended at 5.
  struct Case {
    SHORT where;
    const char* text;
    SHORT expected_index;
  } cases[] = {{LIT_END, "delta", 0},
               {LIT_SORTASCENDING, "alpha", 0},
               {LIT_SORTASCENDING, "Charlie", 1},
               {LIT_SORTDESCENDING, "zulu", 0},
               {2, "third", 2},
               {99, "past the end", 5}};
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(
                  WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(c.where), MPFROMP(c.text)))),
              c.expected_index)
        << c.text;
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0)), 6);
  // zulu, alpha, third, Charlie, delta, past the end
  char buffer[6];
  // Item 3 is Charlie; a buffer of six holds five characters and the terminator, and the reply
  // counts the five.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(3, sizeof buffer),
                                  MPFROMP(buffer))),
            5u);
  EXPECT_STREQ(buffer, "Charl");  // cut to the buffer, always terminated
  EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(5), 0)), 12u);
  // Six items have the indexes 0 to 5, so 6 is the first invalid one.
  EXPECT_EQ(
      static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(6), 0))),
      LIT_ERROR);
  WinSendMsg(list, LM_SETITEMHANDLE, MPFROMSHORT(2), MPFROMLONG(1234));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMHANDLE, MPFROMSHORT(2), 0)), 1234u);
  // The reply is the number of items left after the deletion.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_DELETEITEM, MPFROMSHORT(0), 0)), 5);
  WinSendMsg(list, LM_DELETEALL, 0, 0);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0)), 0);
}

TEST_F(ListBoxTest, ClicksSelectAndDoubleClickOrEnterNotifyLnEnter) {
  HWND list = list_with(LS_MULTIPLESEL, {"one", "two", "three"});
  RECTL rect{};
  WinQueryWindowRect(list, &rect);
  notices().clear();
  // Items run down from the top edge: just below it lies the first item.
  SHORT y = static_cast<SHORT>(rect.yTop - 5);
  WinSendMsg(list, WM_BUTTON1DOWN, MPFROM2SHORT(20, y), 0);
  EXPECT_EQ(selection_after(list, LIT_FIRST), 0);
  WinSendMsg(list, WM_BUTTON1DOWN, MPFROM2SHORT(20, y), 0);  // toggles off again
  EXPECT_EQ(selection_after(list, LIT_FIRST), LIT_NONE);
  // Nothing is selected at this point, yet Enter still notifies the owner.
  press_key(list, VK_ENTER);
  WinSendMsg(list, WM_BUTTON1DBLCLK, MPFROM2SHORT(20, y), 0);
  // The whole sequence: the first click gives the list the focus, each click changes the
  // selection, Enter and the double click give one LN_ENTER each, and nothing else.
  EXPECT_TRUE(is_sequence(notices(), {{{WM_CONTROL, 306, LN_SETFOCUS}},
                                      {{WM_CONTROL, 306, LN_SELECT}},
                                      {{WM_CONTROL, 306, LN_SELECT}},
                                      {{WM_CONTROL, 306, LN_ENTER}},
                                      {{WM_CONTROL, 306, LN_ENTER}}}));
}

TEST_F(ListBoxTest, ScrollsByScrollBarMessagesWithinItsItems) {
  HWND list = list_with(0, {});
  for (int i = 0; i < 50; ++i)
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("item"));
  auto top = [&] {
    return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYTOPINDEX, 0, 0)));
  };
  EXPECT_EQ(top(), 0);
  WinSendMsg(list, WM_VSCROLL, 0, MPFROM2SHORT(0, SB_LINEDOWN));
  EXPECT_EQ(top(), 1);
  WinSendMsg(list, WM_VSCROLL, 0, MPFROM2SHORT(0, SB_LINEUP));
  // The second step up finds the list already at its first item and must not go below 0.
  WinSendMsg(list, WM_VSCROLL, 0, MPFROM2SHORT(0, SB_LINEUP));
  EXPECT_EQ(top(), 0);
  // Position 500 is far beyond the 50 items and is held at the last full page. The bounds below
  // allow for the row height of the font: a top index above 30 means fewer than 20 rows are
  // showing.
  WinSendMsg(list, WM_VSCROLL, 0, MPFROM2SHORT(500, SB_SLIDERPOSITION));
  SHORT last_page = top();
  EXPECT_GT(last_page, 30);
  EXPECT_LT(last_page, 50);
  // Selecting an item out of view scrolls it into view.
  WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));
  EXPECT_EQ(top(), 2);
}

TEST_F(ListBoxTest, SearchFindsPrefixAndExactItems) {
  HWND list = list_with(0, {"Drive C: 1200 megabytes free.", "Drive D: 5 megabytes free."});
  // The prefix search ignores case and finds item 1. The second search sets neither prefix nor
  // substring, and "drive d" differs from that item in both case and length.
  EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(
                list, LM_SEARCHSTRING, MPFROM2SHORT(LSS_PREFIX, LIT_FIRST), MPFROMP("drive d")))),
            1);
  EXPECT_EQ(
      static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(
          list, LM_SEARCHSTRING, MPFROM2SHORT(LSS_CASESENSITIVE, LIT_FIRST), MPFROMP("drive d")))),
      LIT_NONE);
}

}  // namespace
}  // namespace pmsfx::testing
