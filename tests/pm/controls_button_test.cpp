#include "controls_fixture.h"

namespace pmsfx::testing {
namespace {

class ButtonTest : public ControlsTest {
 protected:
  static USHORT check(HWND b) { return SHORT1FROMMR(WinSendMsg(b, BM_QUERYCHECK, 0, 0)); }
};

TEST_F(ButtonTest, RadioGroupsStartAtWsGroupAndCheckOneAtATime) {
  // Two groups of radio buttons with a check box between them; WS_GROUP opens the second.
  // Each goes below the previous one, as a dialog lays out its template, so sibling order
  // (top of the z-order first) is creation order.
  auto radio = [&](ULONG style, PCSZ text, USHORT id) {
    return make(WC_BUTTON, WS_VISIBLE | style, text, id, 200, 100, nullptr, HWND_BOTTOM);
  };
  HWND a1 = radio(WS_GROUP | BS_AUTORADIOBUTTON, "A1", 101);
  HWND a2 = radio(BS_AUTORADIOBUTTON, "A2", 102);
  HWND box = radio(BS_AUTOCHECKBOX, "box", 103);
  HWND b1 = radio(WS_GROUP | BS_AUTORADIOBUTTON, "B1", 104);
  HWND b2 = radio(BS_AUTORADIOBUTTON, "B2", 105);
  WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(1), 0);
  WinSendMsg(a1, BM_CLICK, 0, 0);
  WinSendMsg(b2, BM_CLICK, 0, 0);
  EXPECT_EQ(check(a1), 1);
  EXPECT_EQ(check(b2), 1);
  WinSendMsg(a2, BM_CLICK, 0, 0);
  EXPECT_EQ(check(a1), 0);
  EXPECT_EQ(check(a2), 1);
  EXPECT_EQ(check(b2), 1);   // the other group keeps its choice
  EXPECT_EQ(check(box), 1);  // and check boxes are no radio buttons
  WinSendMsg(b1, BM_CLICK, 0, 0);
  EXPECT_EQ(check(b2), 0);
  EXPECT_EQ(check(a2), 1);
  EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(b2, BM_QUERYCHECKINDEX, 0, 0))), 0);
  // Every click told the owner, once and in order; setting a check and the buttons a click
  // unchecks tell nothing.
  EXPECT_TRUE(is_sequence(notices(), {{{WM_CONTROL, 101, BN_CLICKED}},
                                      {{WM_CONTROL, 105, BN_CLICKED}},
                                      {{WM_CONTROL, 102, BN_CLICKED}},
                                      {{WM_CONTROL, 104, BN_CLICKED}}}));
}

TEST_F(ButtonTest, CheckBoxTogglesAndSetCheckAnswersThePreviousState) {
  HWND box = make(WC_BUTTON, WS_VISIBLE | BS_AUTOCHECKBOX, "Create objects", 7);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(1), 0)), 0);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(1), 0)), 1);
  click_at(box, 5, 5);
  EXPECT_EQ(check(box), 0);
  press_key(box, VK_SPACE);
  EXPECT_EQ(check(box), 1);
  press_key(box, VK_SPACE, KC_KEYUP);  // the release does not click again
  EXPECT_EQ(check(box), 1);
  // The click and the space bar told the owner; BM_SETCHECK and the release did not.
  EXPECT_TRUE(
      is_sequence(notices(), {{{WM_CONTROL, 7, BN_CLICKED}}, {{WM_CONTROL, 7, BN_CLICKED}}}));
}

TEST_F(ButtonTest, PushButtonPostsWmCommandToItsOwner) {
  HWND push = make(WC_BUTTON, WS_VISIBLE | BS_PUSHBUTTON, "Next >", 258, 80, 24);
  WinSendMsg(push, BM_CLICK, 0, 0);
  EXPECT_TRUE(notices().empty());  // posted, not sent
  pump();
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_EQ(notices()[0], (Notice{WM_COMMAND, 258, CMDSRC_PUSHBUTTON}));
  // The mouse: press and release inside clicks; released outside does not.
  click_at(push, 10, 10);
  WinSendMsg(push, WM_BUTTON1DOWN, MPFROM2SHORT(10, 10), 0);
  WinSendMsg(push, WM_BUTTON1UP, MPFROM2SHORT(500, 10), 0);
  press_key(push, VK_NEWLINE);
  pump();
  // The first click, the click inside and Enter; the release outside gave nothing.
  EXPECT_TRUE(is_sequence(notices(), {{{WM_COMMAND, 258, CMDSRC_PUSHBUTTON}},
                                      {{WM_COMMAND, 258, CMDSRC_PUSHBUTTON}},
                                      {{WM_COMMAND, 258, CMDSRC_PUSHBUTTON}}}));
}

TEST_F(ButtonTest, DisabledButtonsIgnoreClicks) {
  HWND push = make(WC_BUTTON, WS_VISIBLE | BS_PUSHBUTTON, "Install", 9);
  WinEnableWindow(push, FALSE);
  WinSendMsg(push, BM_CLICK, 0, 0);
  click_at(push, 3, 3);
  pump();
  EXPECT_TRUE(notices().empty());
}

TEST_F(ButtonTest, SetDefaultTogglesTheDefaultStyle) {
  HWND push = make(WC_BUTTON, WS_VISIBLE | BS_PUSHBUTTON, "Yes", 265);
  WinSendMsg(push, BM_SETDEFAULT, MPFROMSHORT(TRUE), 0);
  EXPECT_TRUE(WinQueryWindowULong(push, QWL_STYLE) & BS_DEFAULT);
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(push, WM_QUERYDLGCODE, 0, 0)) & DLGC_DEFAULT);
  WinSendMsg(push, BM_SETDEFAULT, MPFROMSHORT(FALSE), 0);
  EXPECT_FALSE(WinQueryWindowULong(push, QWL_STYLE) & BS_DEFAULT);
}

}  // namespace
}  // namespace pmsfx::testing
