/*
 * Drives combination boxes and spin buttons with messages, keys and clicks, then compares their
 * texts, values and list placement with what a user would see. A combination box is tested
 * together with its entry and list parts, which combobox_parts hands out: a choice in the list
 * must reach the entry, and typing in the entry must reach the box and its owner. Spin buttons are
 * tested in three forms: free text, a number within limits and an array of strings.
 */
#include <string>

#include "controls_fixture.h"
#include "platform/pm/agent/agent.h"
#include "platform/pm/controls/controls.h"
#include "platform/pm/controls/listbox_state.h"

namespace pmsfx::testing {
namespace {

using ComboSpinTest = ControlsTest;

TEST_F(ComboSpinTest, ComboListMessagesReachItsListAndChoosingSetsTheEntry) {
  HWND combo = make(WC_COMBOBOX, WS_VISIBLE | WS_GROUP | CBS_DROPDOWN, "initial", 40, 200, 120);
  controls::ComboParts parts = controls::combobox_parts(combo);
  ASSERT_NE(parts.entry, NULLHANDLE);
  ASSERT_NE(parts.list, NULLHANDLE);
  EXPECT_EQ(text(parts.entry), "initial");
  EXPECT_FALSE(parts.list_showing);
  for (const char* item : {"English", "Deutsch", "Francais"})
    WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(parts.list, LM_QUERYITEMCOUNT, 0, 0)), 3);
  // Cleared so that the count below covers the selection alone.
  notices().clear();
  WinSendMsg(combo, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
  EXPECT_EQ(text(combo), "Deutsch");
  EXPECT_EQ(text(parts.entry), "Deutsch");
  ASSERT_EQ(controls_of(40).size(), 1u);
  EXPECT_EQ(controls_of(40)[0].code, CBN_LBSELECT);
  // Typing into the entry part: the combination box's text follows and the owner hears it.
  type_char(parts.entry, '!');
  EXPECT_EQ(text(combo), "!Deutsch");
  EXPECT_EQ(controls_of(40).back().code, CBN_EFCHANGE);
  WinSendMsg(combo, CBM_SHOWLIST, MPFROMSHORT(TRUE), 0);
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(combo, CBM_ISLISTSHOWING, 0, 0)));
  // Text set on the box must reach its entry part, the reverse of the typing above.
  WinSetWindowText(combo, "set");
  EXPECT_EQ(text(parts.entry), "set");
}

TEST_F(ComboSpinTest, SpinButtonStepsWithinItsLimitsAndWraps) {
  HWND spin = make(WC_SPINBUTTON, WS_VISIBLE | SPBS_MASTER, "", 32, 80, 24);
  // The upper limit comes first, then the lower. With no value set yet, the button reads as the
  // lower limit, 1.
  WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(3), MPFROMLONG(1));
  LONG value = 0;
  WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(3), 0)));
  // 4 is over the limit and refused, so the value is still 3 when Up is pressed and wraps to 1.
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(4), 0)));
  press_key(spin, VK_UP);
  WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
  EXPECT_EQ(value, 1);  // past the upper limit it wraps to the lower
  EXPECT_EQ(text(spin), "1");
  const char* sizes[] = {"Small", "Medium", "Large"};
  WinSendMsg(spin, SPBM_SETARRAY, MPFROMP(sizes), MPFROMLONG(3));
  // "Large" is the last of the three values: the step down passes the first one and wraps.
  WinSendMsg(spin, SPBM_SPINDOWN, MPFROMLONG(1), 0);
  char buffer[16] = {};
  // With an array the value is a string, so the message needs the buffer's size; the numeric
  // queries above pass 0 and a LONG.
  WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(buffer), MPFROM2SHORT(sizeof buffer, SPBQ_DONOTUPDATE));
  EXPECT_STREQ(buffer, "Large");
}

// Coordinates are relative to the parent and y counts upwards from the bottom edge, so y + cy is
// the top of the window.
SWP pos_of(HWND hwnd) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  return swp;
}

TEST_F(ComboSpinTest, DropDownListOpensAboveEverythingToItsHeightAndEscapeClosesIt) {
  struct Case {
    LONG combo_height;  // how far the box reaches: 20 is only its entry part
    int items;
    LONG list_height;  // 0: eight items' worth and the border
  };
  // The entry part takes 20 of the height. A box of 120 leaves 100 for the list; a box of 20
  // leaves nothing, so the list is sized by its items, at most eight of them: 12 items show 8
  // rows, 2 items show 2. The -2 stands for that last case.
  for (const Case& c : {Case{20, 12, 0}, Case{20, 2, -2}, Case{120, 12, 100}}) {
    SCOPED_TRACE(c.combo_height);
    HWND combo = make(WC_COMBOBOX, WS_VISIBLE | CBS_DROPDOWN, "", 40, 150, c.combo_height);
    for (int i = 0; i < c.items; ++i)
      WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                 MPFROMP(("item " + std::to_string(i)).c_str()));
    controls::ComboParts parts = controls::combobox_parts(combo);
    // The row height is asked of the control, so the expected sizes hold for whatever height it
    // uses.
    const LONG item = static_cast<LONG>(
        controls::listbox_item_height(parts.list, *controls::listbox_state(parts.list)));
    press_key(combo, VK_DOWN, KC_ALT);
    ASSERT_TRUE(controls::combobox_parts(combo).list_showing);
    // While open, the list is a child of the desktop, so the edges of the box and its parents do
    // not clip it.
    EXPECT_EQ(WinQueryWindow(parts.list, QW_PARENT), HWND_DESKTOP);
    EXPECT_TRUE(WinIsWindowVisible(parts.list));
    SWP list = pos_of(parts.list);
    LONG expected = c.list_height > 0    ? c.list_height
                    : c.list_height == 0 ? 8 * item + 4
                                         : 2 * item + 4;
    EXPECT_EQ(list.cy, expected);
    EXPECT_EQ(list.cx, 150);
    // The bottom of the entry part in the box's own coordinates: 0 for a height of 20, 100 for
    // 120. It is mapped to the desktop because the open list's position is relative to that.
    POINTL entry_bottom{0, c.combo_height - 20};
    WinMapWindowPoints(combo, HWND_DESKTOP, &entry_bottom, 1);
    EXPECT_EQ(list.y + list.cy, entry_bottom.y) << "hangs from the entry part";
    press_key(combo, VK_ESC);
    EXPECT_FALSE(controls::combobox_parts(combo).list_showing);
    EXPECT_FALSE(WinIsWindowVisible(parts.list));
    // Closing gives the list back to the box, so destroying the box takes the list along.
    EXPECT_EQ(WinQueryWindow(parts.list, QW_PARENT), combo);
    WinDestroyWindow(combo);
  }
}

TEST_F(ComboSpinTest, ComboKeysTypeIntoTheEntryStepTheListAndAClickChooses) {
  HWND combo = make(WC_COMBOBOX, WS_VISIBLE | CBS_DROPDOWN, "", 40, 150, 20);
  for (const char* item : {"English", "Deutsch", "Francais"})
    WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item));
  // The keys go to the box itself, which must pass them on to its entry part.
  for (char c : std::string("Dutch")) type_char(combo, c);
  EXPECT_EQ(text(combo), "Dutch");
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(combo, LM_QUERYITEMCOUNT, 0, 0)), 3);
  press_key(combo, VK_BACKSPACE);
  EXPECT_EQ(text(combo), "Dutc");
  // "Dutc" is no item and nothing is selected, so Down begins at the first item.
  press_key(combo, VK_DOWN);
  EXPECT_EQ(text(combo), "English");
  press_key(combo, VK_DOWN);
  EXPECT_EQ(text(combo), "Deutsch");
  // Dropped, a click on an item chooses it and closes the list; Enter closes it too.
  WinSendMsg(combo, CBM_SHOWLIST, MPFROMSHORT(TRUE), 0);
  HWND list = controls::combobox_parts(combo).list;
  const LONG item =
      static_cast<LONG>(controls::listbox_item_height(list, *controls::listbox_state(list)));
  // The middle of the third row, measured down from the top: the border of 2, two whole rows and
  // half of another. With rows of 16 and a list 52 high, y is 52 - 2 - 32 - 8 = 10.
  click_at(list, 20, static_cast<SHORT>(pos_of(list).cy - 2 - item * 2 - item / 2));
  EXPECT_EQ(text(combo), "Francais");
  EXPECT_FALSE(controls::combobox_parts(combo).list_showing);
  WinSendMsg(combo, CBM_SHOWLIST, MPFROMSHORT(TRUE), 0);
  press_key(combo, VK_NEWLINE);
  EXPECT_FALSE(controls::combobox_parts(combo).list_showing);
  // A drop-down list chooses by the first letter.
  HWND fixed = make(WC_COMBOBOX, WS_VISIBLE | CBS_DROPDOWNLIST, "", 41, 150, 20);
  for (const char* item : {"Alpha", "Beta", "Bravo"})
    WinSendMsg(fixed, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item));
  type_char(fixed, 'b');
  EXPECT_EQ(text(fixed), "Beta");
  // The search ignores case and goes on from the current item, so a second b moves from "Beta" to
  // "Bravo".
  type_char(fixed, 'B');
  EXPECT_EQ(text(fixed), "Bravo");
}

TEST_F(ComboSpinTest, SpinButtonKeysStepTypeAndJump) {
  // A page's spin button: only a text; the arrows step its number, typing edits it.
  HWND free = make(WC_SPINBUTTON, WS_VISIBLE | SPBS_MASTER, "5", 32, 80, 24);
  press_key(free, VK_UP);
  EXPECT_EQ(text(free), "6");
  // x = 75 is near the right edge of the 80 wide button, and y = 4 is near its bottom.
  click_at(free, 75, 4);  // the lower arrow
  EXPECT_EQ(text(free), "5");
  press_key(free, VK_BACKSPACE);
  type_char(free, '4');
  type_char(free, '2');
  EXPECT_EQ(text(free), "42");
  // Limits: Home and End go to either end, typed digits become the value.
  HWND limited = make(WC_SPINBUTTON, WS_VISIBLE | SPBS_MASTER, "", 33, 80, 24);
  WinSendMsg(limited, SPBM_SETLIMITS, MPFROMLONG(20), MPFROMLONG(10));
  press_key(limited, VK_END);
  EXPECT_EQ(text(limited), "20");
  press_key(limited, VK_HOME);
  EXPECT_EQ(text(limited), "10");
  // Two backspaces empty the field of "10". The "1" typed next is below the lower limit of 10 on
  // its own and must still be accepted, or 15 could not be typed.
  press_key(limited, VK_BACKSPACE);
  press_key(limited, VK_BACKSPACE);
  type_char(limited, 'x');  // not a digit: refused
  type_char(limited, '1');
  type_char(limited, '5');
  LONG value = 0;
  WinSendMsg(limited, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
  EXPECT_EQ(value, 15);
  // An array: a letter spins to the next value that begins with it.
  HWND sizes = make(WC_SPINBUTTON, WS_VISIBLE | SPBS_MASTER, "", 34, 80, 24);
  const char* names[] = {"Small", "Medium", "Large", "Mega"};
  WinSendMsg(sizes, SPBM_SETARRAY, MPFROMP(names), MPFROMLONG(4));
  // The search starts after the current value: from "Small" to "Medium", then past "Large" to
  // "Mega".
  type_char(sizes, 'm');
  EXPECT_EQ(text(sizes), "Medium");
  type_char(sizes, 'm');
  EXPECT_EQ(text(sizes), "Mega");
  EXPECT_EQ(agent::spin_values(sizes),
            (std::vector<std::string>{"Small", "Medium", "Large", "Mega"}));
}

}  // namespace
}  // namespace pmsfx::testing
