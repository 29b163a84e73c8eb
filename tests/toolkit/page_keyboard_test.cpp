// The keyboard on a toolkit page, as the dialog manager works it: Tab and Shift+Tab through the
// controls in reading order, arrows within a radio group, Enter on the focused or
// default push button, Alt+letter mnemonics; and in a dialog, a mnemonic presses its button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pm/pm.h"
#include "toolkit/toolkit.h"

namespace pmsfx {
namespace {

std::vector<USHORT>* commands = nullptr;

std::int32_t command_hook(HWND, ULONG msg, MPARAM mp1, MPARAM) {
  if (msg == WM_COMMAND && commands) commands->push_back(SHORT1FROMMP(mp1));
  return kHookNotHandled;
}

class PageKeyboard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    bk_init(0);
  }
  void SetUp() override {
    commands = &commands_;
    bk_set_hook(command_hook);
    frame_ = bk_window_new(HWND_DESKTOP, "Keys", FCF_TITLEBAR | FCF_SYSMENU);
    HWND column = bk_box_new(BOXVERT, 2);
    bk_box_pack_start(frame_, column, 0, 0, 1, 1, 0);
    label_ = bk_text_new("~Directory:", 9);
    entry_ = bk_entryfield_new("C:\\APPS", 10);
    for (HWND w : {label_, entry_}) bk_box_pack_start(column, w, 200, 22, 1, 0, 2);
    for (int i = 0; i < 3; ++i) {
      std::string text = std::string("~") + "XYZ"[i] + " option";
      radios_[i] = bk_radiobutton_new(text.c_str(), 20 + static_cast<ULONG>(i));
      bk_box_pack_start(column, radios_[i], 200, 22, 1, 0, 2);
    }
    bk_checkbox_set(radios_[0], 1);
    check_ = bk_checkbox_new("~Make objects", 30);
    bk_box_pack_start(column, check_, 200, 22, 1, 0, 2);
    HWND row = bk_box_new(BOXHORZ, 2);
    bk_box_pack_start(column, row, 0, 0, 1, 0, 0);
    back_ = bk_button_new("< ~Back", 100);
    next_ = bk_button_new("~Next >", 101);
    for (HWND b : {back_, next_}) bk_box_pack_start(row, b, 80, 26, 0, 0, 2);
    bk_window_set_pos_size(frame_, 10, 10, 300, 260);
    bk_window_show(frame_);
  }
  void TearDown() override {
    WinDestroyWindow(frame_);
    bk_set_hook(nullptr);
    commands = nullptr;
  }

  // A key as the focus window gets it; what it leaves goes up to the page.
  static void key(USHORT vk, USHORT extra = 0) {
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    WinSendMsg(focus, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY | extra, 1, 0), MPFROM2SHORT(0, vk));
  }
  static void alt(char letter) {
    WinSendMsg(WinQueryFocus(HWND_DESKTOP), WM_CHAR, MPFROMSH2CH(KC_CHAR | KC_ALT, 1, 0),
               MPFROM2SHORT(static_cast<unsigned char>(letter), 0));
  }
  void pump() {
    QMSG q;
    while (WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab_, &q);
  }

  static inline HAB hab_ = NULLHANDLE;
  static inline HMQ hmq_ = NULLHANDLE;
  std::vector<USHORT> commands_;
  HWND frame_ = 0, label_ = 0, entry_ = 0, radios_[3] = {}, check_ = 0, back_ = 0, next_ = 0;
};

TEST_F(PageKeyboard, TabAndShiftTabFollowTheReadingOrderOneStopPerRadioGroup) {
  WinSetFocus(HWND_DESKTOP, entry_);
  std::vector<HWND> forward;
  for (int i = 0; i < 5; ++i) {
    key(VK_TAB);
    forward.push_back(WinQueryFocus(HWND_DESKTOP));
  }
  // The checked radio button stands for its group; after the last control, the first again.
  EXPECT_EQ(forward, (std::vector<HWND>{radios_[0], check_, back_, next_, entry_}));
  key(VK_BACKTAB);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), next_);
  key(VK_TAB, KC_SHIFT);  // Shift+Tab as some keyboards report it
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), back_);
}

TEST_F(PageKeyboard, TabbingIntoAnEntryFieldSelectsItsText) {
  WinSetFocus(HWND_DESKTOP, next_);
  key(VK_TAB);
  ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), entry_);
  MRESULT sel = WinSendMsg(entry_, EM_QUERYSEL, nullptr, nullptr);
  EXPECT_EQ(SHORT1FROMMR(sel), 0);
  EXPECT_EQ(SHORT2FROMMR(sel), 7);  // "C:\APPS"
}

TEST_F(PageKeyboard, ArrowsMoveWithinTheRadioGroupAndCheck) {
  WinSetFocus(HWND_DESKTOP, radios_[0]);

  key(VK_DOWN);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), radios_[1]);
  EXPECT_EQ(bk_checkbox_query(radios_[1]), 1u);
  EXPECT_EQ(bk_checkbox_query(radios_[0]), 0u);
  key(VK_UP);
  key(VK_UP);  // wraps round within the group
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), radios_[2]);
  EXPECT_EQ(bk_checkbox_query(radios_[2]), 1u);
  key(VK_TAB);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), check_) << "Tab leaves the group";
}

TEST_F(PageKeyboard, EnterPressesTheFocusedOrTheDefaultButton) {
  WinSetFocus(HWND_DESKTOP, back_);
  key(VK_NEWLINE);
  pump();
  EXPECT_EQ(commands_, (std::vector<USHORT>{100}));
  // From the entry field: the default push button, once the page has made one.
  commands_.clear();
  WinSetFocus(HWND_DESKTOP, entry_);
  key(VK_NEWLINE);
  pump();
  EXPECT_TRUE(commands_.empty());
  bk_window_set_style(next_, BS_DEFAULT, BS_DEFAULT);
  key(VK_ENTER);
  pump();
  EXPECT_EQ(commands_, (std::vector<USHORT>{101}));
}

TEST_F(PageKeyboard, AltLetterPressesButtonsChecksBoxesAndFocusesLabelledControls) {
  WinSetFocus(HWND_DESKTOP, entry_);
  alt('n');
  pump();
  EXPECT_EQ(commands_, (std::vector<USHORT>{101}));
  alt('M');
  EXPECT_EQ(bk_checkbox_query(check_), 1u);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), check_);
  alt('z');
  EXPECT_EQ(bk_checkbox_query(radios_[2]), 1u);
  alt('d');  // the label's letter: the control after it
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), entry_);
  char text[32] = {};
  WinQueryWindowText(entry_, sizeof text, text);
  EXPECT_STREQ(text, "C:\\APPS") << "the letter was not typed";
  // With a button focused, the letter alone is the mnemonic.
  WinSetFocus(HWND_DESKTOP, back_);
  WinSendMsg(back_, WM_CHAR, MPFROMSH2CH(KC_CHAR, 1, 0), MPFROM2SHORT('b', 0));
  pump();
  EXPECT_EQ(commands_, (std::vector<USHORT>{101, 100}));
}

}  // namespace
}  // namespace pmsfx
