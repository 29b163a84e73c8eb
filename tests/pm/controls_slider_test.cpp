/*
 * Checks a slider's arm: where it may stand, how positions convert between pixels and increments,
 * when it is repainted, and who may move it. The tests drive the control with messages, mostly
 * through two small helpers that pack and send the slider queries and moves. Shaft lengths are
 * read back from the control rather than fixed, so the expected positions are derived from them.
 * The pacing test also subclasses the slider, and its procedure shares the last painted position
 * with the test through a file-level variable.
 */
#include "controls_fixture.h"

namespace pmsfx::testing {
namespace {

class SliderTest : public ControlsTest {
 protected:
  // Returns the raw result. For the arm position in SMA_RANGEVALUE units the low half is the arm
  // and the high half the shaft length.
  static MRESULT query(HWND slider, USHORT attribute, USHORT unit) {
    return WinSendMsg(slider, SLM_QUERYSLIDERINFO, MPFROM2SHORT(attribute, unit), 0);
  }
  static void set_arm(HWND slider, LONG pixels) {
    WinSendMsg(slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE),
               MPFROMLONG(pixels));
  }
};

TEST_F(SliderTest, ArmPositionRoundTripsWithTheShaftLengthInTheHighHalf) {
  HWND slider = make(WC_SLIDER, WS_VISIBLE | SLS_READONLY | SLS_RIBBONSTRIP, "", 20, 310, 20);
  MRESULT info = query(slider, SMA_SLIDERARMPOSITION, SMA_RANGEVALUE);
  USHORT length = SHORT2FROMMR(info);
  EXPECT_EQ(SHORT1FROMMR(info), 0);
  EXPECT_EQ(length, SHORT1FROMMR(query(slider, SMA_SHAFTDIMENSIONS, SMA_RANGEVALUE)));
  ASSERT_GT(length, 250);
  ASSERT_LT(length, 310);
  // The installation run's progress: files_done / count x length, minus one pixel.
  struct Case {
    LONG set;
    USHORT expected;
  } cases[] = {{length / 2 - 1, static_cast<USHORT>(length / 2 - 1)},
               {length - 1, static_cast<USHORT>(length - 1)},
               {-1, 0},                                          // no files: held at the home end
               {length + 40, static_cast<USHORT>(length - 1)}};  // never past the far end
  // With a length of 290, for example, the moves to 144, 289, -1 and 330 read back as 144, 289, 0
  // and 289. The length must come back unchanged each time.
  for (const Case& c : cases) {
    set_arm(slider, c.set);
    info = query(slider, SMA_SLIDERARMPOSITION, SMA_RANGEVALUE);
    EXPECT_EQ(SHORT1FROMMR(info), c.expected) << c.set;
    EXPECT_EQ(SHORT2FROMMR(info), length);
  }
}

// The program's moves repaint the arm at most about 30 times a second; whatever the pacing
// held back is painted by the time the slider's thread has nothing else to do.
PFNWP slider_default = nullptr;
// -1 means no paint since the last reset; real positions start at 0.
LONG painted_arm = -1;
// Notes where the arm stands when WM_PAINT arrives, then lets the slider's own procedure do the
// painting.
MRESULT EXPENTRY recording_slider(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT)
    painted_arm = SHORT1FROMMR(WinSendMsg(hwnd, SLM_QUERYSLIDERINFO,
                                          MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), 0));
  return slider_default(hwnd, msg, mp1, mp2);
}

TEST_F(SliderTest, PacedMovesEndPaintedAtTheirLastPosition) {
  // On the screen: only a visible window is painted.
  HWND shown = WinCreateWindow(HWND_DESKTOP, "ControlsTestOwner", "", WS_VISIBLE, 0, 0, 400, 100,
                               NULLHANDLE, HWND_TOP, 2, nullptr, nullptr);
  HWND slider = WinCreateWindow(shown, WC_SLIDER, "", WS_VISIBLE | SLS_READONLY | SLS_RIBBONSTRIP,
                                0, 0, 310, 20, shown, HWND_TOP, 20, nullptr, nullptr);
  slider_default = WinSubclassWindow(slider, recording_slider);
  // The reset discards paints made during the moves, so the result comes from a paint dispatched
  // here. WinGetMsg waits when the queue is empty, which gives a held-back repaint time to arrive.
  auto next_paint = [&] {
    QMSG qmsg;
    painted_arm = -1;
    while (painted_arm < 0 && WinGetMsg(0, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(0, &qmsg);
    return painted_arm;
  };
  for (LONG arm : {10, 20, 30, 40}) {
    // Ten single-pixel moves, 1 to 10 and then 11 to 20 and so on, with no message dispatched
    // between them.
    for (LONG step = arm - 9; step <= arm; ++step) set_arm(slider, step);
    EXPECT_EQ(next_paint(), arm);
  }
  WinDestroyWindow(shown);
}

TEST_F(SliderTest, ShaftLengthFollowsTheWindowWidth) {
  HWND slider = make(WC_SLIDER, WS_VISIBLE, "", 20, 2000, 1000);
  USHORT wide = SHORT2FROMMR(query(slider, SMA_SLIDERARMPOSITION, SMA_RANGEVALUE));
  WinSetWindowPos(slider, NULLHANDLE, 0, 0, 200, 24, SWP_SIZE);
  USHORT narrow = SHORT2FROMMR(query(slider, SMA_SLIDERARMPOSITION, SMA_RANGEVALUE));
  // Comparing two widths cancels the margins at the shaft's ends: 2000 - 200 = 1800. The height
  // changes too and must not matter.
  EXPECT_EQ(wide - narrow, 1800);
}

TEST_F(SliderTest, IncrementsFromCreationDataMapOntoPixels) {
  // Eleven increments are numbered 0 to 10, so number 10 lies on the last pixel, length - 1.
  SLDCDATA data{sizeof(SLDCDATA), 11, 0, 0, 0};
  HWND slider = make(WC_SLIDER, WS_VISIBLE, "", 20, 210, 30, &data);
  USHORT length = SHORT2FROMMR(query(slider, SMA_SLIDERARMPOSITION, SMA_RANGEVALUE));
  WinSendMsg(slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
             MPFROMLONG(10));
  EXPECT_EQ(SHORT1FROMMR(query(slider, SMA_SLIDERARMPOSITION, SMA_RANGEVALUE)), length - 1);
  WinSendMsg(slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
             MPFROMLONG(5));
  EXPECT_EQ(LONGFROMMR(query(slider, SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE)), 5u);
}

TEST_F(SliderTest, OnlyTheUserMovesTheArmWithNoticeAndReadOnlyIgnoresTheUser) {
  HWND slider = make(WC_SLIDER, WS_VISIBLE, "", 0, 210, 30);
  set_arm(slider, 50);
  EXPECT_TRUE(controls_of(0).empty());  // the program's own moves are not echoed
  WinSendMsg(slider, WM_BUTTON1DOWN, MPFROM2SHORT(105, 15), 0);
  ASSERT_EQ(controls_of(0).size(), 1u);
  EXPECT_EQ(controls_of(0)[0].code, SLN_CHANGE);
  // Positions count from the shaft's home end, not the window's edge, so a click at x = 105 puts
  // the arm at 100.
  EXPECT_EQ(SHORT1FROMMR(query(slider, SMA_SLIDERARMPOSITION, SMA_RANGEVALUE)), 100);

  // The last argument is the mask: only the read-only bit changes.
  WinSetWindowBits(slider, QWL_STYLE, SLS_READONLY, SLS_READONLY);
  WinSendMsg(slider, WM_BUTTON1DOWN, MPFROM2SHORT(20, 15), 0);
  press_key(slider, VK_RIGHT);
  EXPECT_EQ(SHORT1FROMMR(query(slider, SMA_SLIDERARMPOSITION, SMA_RANGEVALUE)), 100);
  EXPECT_EQ(controls_of(0).size(), 1u);
}

}  // namespace
}  // namespace pmsfx::testing
