#include <string>

#include "controls_fixture.h"
#include "platform/pm/controls/controls.h"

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
  WinSetWindowText(combo, "set");
  EXPECT_EQ(text(parts.entry), "set");
}

TEST_F(ComboSpinTest, SpinButtonStepsWithinItsLimitsAndWraps) {
  HWND spin = make(WC_SPINBUTTON, WS_VISIBLE | SPBS_MASTER, "", 32, 80, 24);
  WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(3), MPFROMLONG(1));
  LONG value = 0;
  WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(3), 0)));
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(4), 0)));
  press_key(spin, VK_UP);
  WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
  EXPECT_EQ(value, 1);  // past the upper limit it wraps to the lower
  EXPECT_EQ(text(spin), "1");
  const char* sizes[] = {"Small", "Medium", "Large"};
  WinSendMsg(spin, SPBM_SETARRAY, MPFROMP(sizes), MPFROMLONG(3));
  WinSendMsg(spin, SPBM_SPINDOWN, MPFROMLONG(1), 0);
  char buffer[16] = {};
  WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(buffer), MPFROM2SHORT(sizeof buffer, SPBQ_DONOTUPDATE));
  EXPECT_STREQ(buffer, "Large");
}

}  // namespace
}  // namespace pmsfx::testing
