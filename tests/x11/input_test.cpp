// The rules that turn window-system input into PM input, without an X server: WM_CHAR for
// keys, and the window a click lands on.
#include "platform/pm/display/input.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "platform/pm/pm.h"

namespace pmsfx::display {
namespace {

// Checks the display's input rules as plain function calls, with no X connection. The first part
// feeds key strokes to char_message and unpacks the two message parameters it returns, then does
// the same for the mouse parameters. The second part builds a real PM frame with overlapping,
// hidden and transparent children and asks hit_test which window a point of the frame belongs to,
// and accepts_input whether a window may have the input. The windows are created on the test's own
// thread, which therefore needs a message queue first.
struct KeyCase {
  const char* name;
  KeyStroke key;
  USHORT flags;  // without KC_SCANCODE
  USHORT ch;
  USHORT vk;
};

class CharMessageTest : public ::testing::TestWithParam<KeyCase> {};

// Unpacks WM_CHAR field by field: mp1 holds the flags in its low 16 bits, then a byte of repeat
// count and a byte of scan code; mp2 holds the character low and the virtual key high. KC_SCANCODE
// is expected in each case and is therefore added here and not in the table.
TEST_P(CharMessageTest, GivesPmFlagsCharacterAndVirtualKey) {
  const KeyCase& c = GetParam();
  std::optional<CharMessage> m = char_message(c.key);
  ASSERT_TRUE(m);
  EXPECT_EQ(SHORT1FROMMP(m->mp1), c.flags | KC_SCANCODE);
  EXPECT_EQ(CHAR3FROMMP(m->mp1), 1) << "repeat count";
  EXPECT_EQ(CHAR4FROMMP(m->mp1), c.key.scan);
  EXPECT_EQ(SHORT1FROMMP(m->mp2), c.ch);
  EXPECT_EQ(SHORT2FROMMP(m->mp2), c.vk);
}

// The cases fix where the rules differ. The main Enter key gives VK_NEWLINE but the keypad's gives
// VK_ENTER. Shift+Tab has a virtual key of its own, VK_BACKTAB. Delete arrives with the character
// 0x7f, yet must be reported without KC_CHAR and with character 0. Ctrl+C arrives as 0x03 but is
// reported as the letter 'c' with KC_CTRL. Plain letters carry KC_CHAR and no virtual key.
INSTANTIATE_TEST_SUITE_P(
    Keys, CharMessageTest,
    ::testing::Values(
        KeyCase{"Enter",
                {XK_Return, false, false, false, '\r', 28},
                KC_VIRTUALKEY | KC_CHAR,
                '\r',
                VK_NEWLINE},
        KeyCase{"KeypadEnter",
                {XK_KP_Enter, false, false, false, '\r', 96},
                KC_VIRTUALKEY | KC_CHAR,
                '\r',
                VK_ENTER},
        KeyCase{"Escape",
                {XK_Escape, false, false, false, 0x1b, 1},
                KC_VIRTUALKEY | KC_CHAR,
                0x1b,
                VK_ESC},
        KeyCase{
            "Tab", {XK_Tab, false, false, false, '\t', 15}, KC_VIRTUALKEY | KC_CHAR, '\t', VK_TAB},
        KeyCase{"ShiftTab",
                {XK_ISO_Left_Tab, true, false, false, 0, 15},
                KC_VIRTUALKEY | KC_SHIFT,
                0,
                VK_BACKTAB},
        KeyCase{"Backspace",
                {XK_BackSpace, false, false, false, 8, 14},
                KC_VIRTUALKEY | KC_CHAR,
                8,
                VK_BACKSPACE},
        KeyCase{"Space",
                {XK_space, false, false, false, ' ', 57},
                KC_VIRTUALKEY | KC_CHAR,
                ' ',
                VK_SPACE},
        KeyCase{"Left", {XK_Left, false, false, false, 0, 105}, KC_VIRTUALKEY, 0, VK_LEFT},
        KeyCase{"Down", {XK_Down, false, false, false, 0, 108}, KC_VIRTUALKEY, 0, VK_DOWN},
        KeyCase{
            "ShiftEnd", {XK_End, true, false, false, 0, 107}, KC_VIRTUALKEY | KC_SHIFT, 0, VK_END},
        KeyCase{"Delete", {XK_Delete, false, false, false, 0x7f, 111}, KC_VIRTUALKEY, 0, VK_DELETE},
        KeyCase{"F3", {XK_F3, false, false, false, 0, 61}, KC_VIRTUALKEY, 0, VK_F1 + 2},
        KeyCase{"Letter", {XK_a, false, false, false, 'a', 30}, KC_CHAR, 'a', 0},
        KeyCase{"ShiftedLetter", {XK_A, true, false, false, 'A', 30}, KC_CHAR | KC_SHIFT, 'A', 0},
        KeyCase{"Backslash", {XK_backslash, false, false, false, '\\', 43}, KC_CHAR, '\\', 0},
        KeyCase{"Latin1", {XK_udiaeresis, false, false, false, 0xfc, 26}, KC_CHAR, 0xfc, 0},
        KeyCase{"CtrlLetter", {XK_c, false, true, false, 0x03, 46}, KC_CHAR | KC_CTRL, 'c', 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A modifier shows up only as a flag on other keys, so pressing one by itself must give an empty
// result.
TEST(CharMessage, ModifierAloneIsNotReported) {
  for (unsigned long keysym : {XK_Shift_L, XK_Control_R, XK_Alt_L, XK_Caps_Lock})
    EXPECT_FALSE(char_message(KeyStroke{keysym, false, false, false, 0, 42})) << keysym;
}

TEST(MouseParams, PointAndFlags) {
  // A coordinate can be negative when the point lies left of or below the window. -3 is packed as
  // 0xFFFD, and the cast to SHORT brings it back.
  MPARAM mp1 = mouse_mp1(POINTL{-3, 250});
  EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMP(mp1)), -3);
  EXPECT_EQ(static_cast<SHORT>(SHORT2FROMMP(mp1)), 250);
  MPARAM mp2 = mouse_mp2(true, false, true);
  EXPECT_EQ(SHORT1FROMMP(mp2), 0) << "HT_NORMAL";
  EXPECT_EQ(SHORT2FROMMP(mp2), KC_SHIFT | KC_ALT);
}

// A frame with a client; in the client a group box (a static) over which a button lies, and a
// second button overlapping the first, on top of it in the z-order.
class HitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    WinRegisterClass(hab_, "HitTestClient", WinDefWindowProc, 0, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
    frame_ =
        WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "HitTestClient", "Hits", 0, 0, 0, &client_);
    // Less 3 pixels of border on each side and the 20 of the title bar, 306 by 226 leaves a client
    // of 300 by 200, which holds all the children below.
    WinSetWindowPos(frame_, HWND_TOP, 0, 0, 306, 226, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    group_ = child(WC_STATIC, SS_GROUPBOX, 10, 10, 200, 150, 1);
    lower_ = child(WC_BUTTON, BS_PUSHBUTTON, 20, 20, 100, 30, 2);
    upper_ = child(WC_BUTTON, BS_PUSHBUTTON, 60, 20, 100, 30, 3);  // created last: on top
    hidden_ = child(WC_BUTTON, BS_PUSHBUTTON, 250, 20, 40, 30, 4);
    // Created visible like the others and hidden afterwards, so it still exists at its place and
    // hit_test has to pass over it.
    WinShowWindow(hidden_, FALSE);
  }
  void TearDown() override {
    WinDestroyWindow(frame_);
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
  }
  // HWND_TOP puts each new child above its earlier siblings, so the order of the calls is the
  // z-order that the tests rely on.
  HWND child(PCSZ cls, ULONG style, LONG x, LONG y, LONG cx, LONG cy, USHORT id) {
    return WinCreateWindow(client_, cls, "", WS_VISIBLE | style, x, y, cx, cy, client_, HWND_TOP,
                           id, nullptr, nullptr);
  }
  // A point of the client in the frame's coordinates.
  POINTL in_frame(LONG x, LONG y) {
    POINTL p{x, y};
    WinMapWindowPoints(client_, frame_, &p, 1);
    return p;
  }

  HAB hab_ = 0;
  HMQ hmq_ = 0;
  HWND frame_ = 0, client_ = 0, group_ = 0, lower_ = 0, upper_ = 0, hidden_ = 0;
};

TEST_F(HitTest, TopOfTheZOrderWinsAndThePointIsTheWindowsOwn) {
  // The lower button covers x from 20 to 120 and the upper one from 60 to 160, so 70 lies in both.
  // Relative to the upper button's corner at (60, 20) the point is (10, 5).
  Hit hit = hit_test(frame_, in_frame(70, 25));  // inside both buttons
  EXPECT_EQ(hit.hwnd, upper_);
  EXPECT_EQ(hit.point.x, 10);
  EXPECT_EQ(hit.point.y, 5);
  EXPECT_EQ(hit_test(frame_, in_frame(30, 25)).hwnd, lower_);
}

TEST_F(HitTest, StaticsAreTransparentAndHiddenWindowsAbsent) {
  // The buttons end at y = 50, so at y = 120 there is only the group box, and the click goes
  // through it to the client.
  EXPECT_EQ(hit_test(frame_, in_frame(100, 120)).hwnd, client_) << "inside the group box only";
  EXPECT_EQ(hit_test(frame_, in_frame(260, 30)).hwnd, client_) << "over the hidden button";
}

TEST_F(HitTest, ADropDownComboIsTransparentBelowItsEntryPart) {
  // The layout gives a drop-down combination box the room its list drops into; a button
  // placed there, under the box in the z-order, still takes the click.
  HWND below = child(WC_BUTTON, BS_PUSHBUTTON, 225, 60, 60, 30, 5);
  // Created after the button and so above it. It covers y from 40 to 170, of which only the top
  // strip is the entry part.
  HWND combo = child(WC_COMBOBOX, CBS_DROPDOWN, 220, 40, 76, 130, 6);
  EXPECT_EQ(hit_test(frame_, in_frame(240, 70)).hwnd, below);
  // x = 222 is inside the combo but left of the button, which starts at 225, so the point falls
  // through to the client.
  EXPECT_EQ(hit_test(frame_, in_frame(222, 45)).hwnd, client_) << "nothing else there";
  // y = 160 is 10 pixels below the combo's top edge and so in the entry part, where the edit child
  // takes the point; further right, at x = 290, the combo itself does.
  EXPECT_EQ(hit_test(frame_, in_frame(230, 160)).hwnd, WinWindowFromID(combo, CBID_EDIT));
  EXPECT_EQ(hit_test(frame_, in_frame(290, 160)).hwnd, combo) << "its drop-down button";
}

TEST_F(HitTest, FrameControlsAndBorderBelongToTheFrame) {
  SWP swp{};
  WinQueryWindowPos(frame_, &swp);
  // With a height of 226 this is y = 216, inside the title bar, which lies just under the top
  // border.
  Hit title = hit_test(frame_, POINTL{150, swp.cy - 10});
  EXPECT_EQ(title.hwnd, WinWindowFromID(frame_, FID_TITLEBAR));
  EXPECT_EQ(hit_test(frame_, POINTL{1, 100}).hwnd, frame_) << "the border";
  EXPECT_EQ(hit_test(frame_, POINTL{-1, 100}).hwnd, NULLHANDLE) << "outside";
}

TEST_F(HitTest, DisabledWindowsAndTheirChildrenTakeNoInput) {
  EXPECT_TRUE(accepts_input(upper_));
  WinEnableWindow(upper_, FALSE);
  EXPECT_FALSE(accepts_input(upper_));
  WinEnableWindow(upper_, TRUE);
  // lower_ itself stays enabled, so accepts_input has to look at the windows above it, through the
  // client up to the frame.
  WinEnableWindow(frame_, FALSE);  // as a modal dialog leaves its owner
  EXPECT_FALSE(accepts_input(lower_));
  WinEnableWindow(frame_, TRUE);
  EXPECT_TRUE(accepts_input(lower_));
}

}  // namespace
}  // namespace pmsfx::display
