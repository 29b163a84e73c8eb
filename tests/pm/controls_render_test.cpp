// Rendering of a top-level window with the standard controls: checks the pixels that matter.
#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

#include "controls_fixture.h"
#include "platform/pm/agent/agent.h"
#include "platform/pm/core/window_internal.h"
#include "platform/pm/dialogs/resources.h"
#include "platform/pm/gpi/colors.h"
#include "platform/pm/gpi/render.h"
#include "support/rendered_window.h"

namespace pmsfx::testing {
namespace {

using gpi::Rgb;

// Paints the bitmap whose handle is kept in the window's own data at QWL_USER, stretched over the
// whole window. With DBM_STRETCH the destination argument is read as a rectangle, hence the cast
// from RECTL to a point pointer.
MRESULT EXPENTRY stretch_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    RECTL all{};
    WinQueryWindowRect(hwnd, &all);
    auto hbm = static_cast<HBITMAP>(WinQueryWindowULong(hwnd, QWL_USER));
    WinDrawBitmap(hps, hbm, nullptr, reinterpret_cast<PPOINTL>(&all), 0, 0, DBM_STRETCH);
    WinEndPaint(hps);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class RenderTest : public ControlsTest {
 protected:
  // The base set-up must run first: it creates the message queue and registers the class used here
  // for the client window. The size of 420 by 320 is relied on by the PNG test.
  void SetUp() override {
    ControlsTest::SetUp();
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
    frame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "ControlsTestOwner", "Sample Installer", 0,
                                0, 0, &client_);
    ASSERT_NE(frame_, NULLHANDLE);
    WinSetWindowPos(frame_, HWND_TOP, 50, 50, 420, 320, SWP_MOVE | SWP_SIZE | SWP_SHOW);
  }
  // The frame goes before the base class destroys the queue it belongs to; the client and its
  // controls go with it.
  void TearDown() override {
    WinDestroyWindow(frame_);
    ControlsTest::TearDown();
  }

  // Positions count from the client's lower left corner, as PM does. The client is the parent,
  // which clips and places the control, while the frame is the owner.
  HWND child(PCSZ cls, ULONG style, PCSZ text, LONG x, LONG y, LONG cx, LONG cy, USHORT id = 5) {
    return WinCreateWindow(client_, cls, text, WS_VISIBLE | style, x, y, cx, cy, frame_, HWND_TOP,
                           id, nullptr, nullptr);
  }
  // The 4 is the size in bytes of each colour index.
  static void set_colors(HWND hwnd, std::int32_t fg, std::int32_t bg) {
    WinSetPresParam(hwnd, PP_FOREGROUNDCOLORINDEX, 4, &fg);
    WinSetPresParam(hwnd, PP_BACKGROUNDCOLORINDEX, 4, &bg);
  }

  // Tests call this again after a change, before they read pixels.
  void render() { ASSERT_TRUE(gpi::render_window(frame_)); }

  // The rendered pixel at PM point (x, y) of window `hwnd`.
  Rgb pixel(HWND hwnd, LONG x, LONG y) {
    // The point is first mapped into the frame, whose surface holds its children too. PM counts y
    // upwards and cairo stores rows from the top, so y is flipped: in a surface 320 high, y 0 is
    // row 319.
    POINTL pt{x, y};
    WinMapWindowPoints(hwnd, frame_, &pt, 1);
    cairo_surface_t* surface = gpi::rendered_surface(frame_);
    EXPECT_NE(surface, nullptr);
    if (!surface) return {};
    int h = cairo_image_surface_get_height(surface);
    int w = cairo_image_surface_get_width(surface);
    int dx = static_cast<int>(pt.x), dy = h - 1 - static_cast<int>(pt.y);
    EXPECT_TRUE(dx >= 0 && dx < w && dy >= 0 && dy < h) << dx << "," << dy;
    // The check above only records a failure, so this return is what keeps the read inside the
    // surface.
    if (dx < 0 || dx >= w || dy < 0 || dy >= h) return {};
    // The stride is in bytes and may include padding, so the row is found on the byte pointer
    // before the cast to 32-bit pixels.
    auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                 dy * cairo_image_surface_get_stride(surface));
    std::uint32_t v = row[dx];
    return Rgb{static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
               static_cast<int>(v & 0xFF)};
  }

  // The right and top edges are excluded, so RECTL{0, 0, 200, 60} covers 12000 pixels. The
  // rectangle must lie within the surface, since pixel() reports a failure for any point outside
  // it.
  int count(HWND hwnd, const RECTL& r, Rgb color) {
    int n = 0;
    for (LONG y = r.yBottom; y < r.yTop; ++y)
      for (LONG x = r.xLeft; x < r.xRight; ++x) n += pixel(hwnd, x, y) == color;
    return n;
  }

  HWND frame_ = NULLHANDLE;
  HWND client_ = NULLHANDLE;
};

TEST_F(RenderTest, DialogBackgroundIsPaleGrayAndStaticTextIsBlackOnIt) {
  HWND text = child(WC_STATIC, SS_TEXT | DT_WORDBREAK,
                    "Welcome to the installation of the sample product.", 20, 150, 200, 60);
  set_colors(text, CLR_BLACK, CLR_PALEGRAY);
  render();
  EXPECT_EQ(pixel(client_, 300, 20), gpi::kPaleGray);
  // Black and pale gray together must later account for the full 12000 pixels, so the glyphs may
  // have no intermediate shades at their edges.
  int black = count(text, RECTL{0, 0, 200, 60}, gpi::kBlack);
  EXPECT_GT(black, 60);
  // Word break: text on more than one line (black pixels in the lower half too).
  EXPECT_GT(count(text, RECTL{0, 0, 200, 40}, gpi::kBlack), 10);
  // And nothing but the two colours inside it.
  EXPECT_EQ(count(text, RECTL{0, 0, 200, 60}, gpi::kPaleGray) + black, 200 * 60);
}

TEST_F(RenderTest, StaticTextFillsItsWholeRectangleWithItsBackground) {
  HWND text = child(WC_STATIC, SS_TEXT, "x", 20, 20, 100, 30);
  set_colors(text, CLR_BLACK, CLR_WHITE);
  render();
  // These are the lower right and upper left corners, far from the single letter. The control
  // covers client columns 20 to 119, so column 121 must still show the dialog.
  EXPECT_EQ(pixel(text, 99, 0), gpi::kWhite);
  EXPECT_EQ(pixel(text, 0, 29), gpi::kWhite);
  EXPECT_EQ(pixel(client_, 121, 20), gpi::kPaleGray);
}

TEST_F(RenderTest, SliderRibbonFollowsTheArm) {
  HWND slider = child(WC_SLIDER, SLS_READONLY | SLS_RIBBONSTRIP, "", 20, 40, 300, 24);
  // The query returns the arm's position in the low half and the number of positions in the high
  // half, in pixels. Valid positions therefore run from 0 to length - 1.
  auto length = static_cast<LONG>(SHORT2FROMMR(WinSendMsg(
      slider, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), 0)));
  MRESULT shaft =
      WinSendMsg(slider, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SHAFTPOSITION, SMA_RANGEVALUE), 0);
  LONG x0 = SHORT1FROMMR(shaft), y0 = SHORT2FROMMR(shaft);
  LONG breadth = SHORT2FROMMR(WinSendMsg(slider, SLM_QUERYSLIDERINFO,
                                         MPFROM2SHORT(SMA_SHAFTDIMENSIONS, SMA_RANGEVALUE), 0));
  // Sampling halfway across the shaft keeps the probe away from its borders.
  LONG mid = y0 + breadth / 2;
  auto ribbon_at = [&](double fraction) {
    return pixel(slider, x0 + static_cast<LONG>(fraction * length), mid) == gpi::kRibbon;
  };
  render();
  EXPECT_FALSE(ribbon_at(0.25));
  // With the arm just short of the middle, the ribbon covers the quarter mark but not the
  // three-quarter mark.
  WinSendMsg(slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE),
             MPFROMLONG(length / 2 - 1));
  render();
  EXPECT_TRUE(ribbon_at(0.25));
  EXPECT_FALSE(ribbon_at(0.75));
  WinSendMsg(slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE),
             MPFROMLONG(length - 1));
  render();
  EXPECT_TRUE(ribbon_at(0.75));
}

TEST_F(RenderTest, ChildrenAreClippedToTheirParents) {
  HWND box = child(WC_FRAME, 0, "", 20, 20, 100, 60);
  set_colors(box, CLR_PALEGRAY, CLR_PALEGRAY);
  // The inner rectangle starts at 50 and is 200 wide in a box only 100 wide, so the part from 100
  // on has to be cut off.
  HWND inner = WinCreateWindow(box, WC_STATIC, "", WS_VISIBLE | SS_FGNDRECT, 50, 10, 200, 20, box,
                               HWND_TOP, 0, nullptr, nullptr);
  std::int32_t red = CLR_RED;
  WinSetPresParam(inner, PP_FOREGROUNDCOLORINDEX, 4, &red);
  render();
  EXPECT_EQ(pixel(box, 90, 15), (Rgb{255, 0, 0}));
  // This is point (110, 15) of the box: within the inner rectangle, but past the box's right edge.
  EXPECT_EQ(pixel(client_, 20 + 110, 35), gpi::kPaleGray);  // beyond the box: not drawn
}

TEST_F(RenderTest, FrameHasATitleBarWithItsTitle) {
  render();
  HWND title = WinWindowFromID(frame_, FID_TITLEBAR);
  ASSERT_NE(title, NULLHANDLE);
  RECTL r{};
  WinQueryWindowRect(title, &r);
  // Title bar colour near its left end, white title text in its middle.
  Rgb bar = pixel(title, 40, r.yTop / 2);
  EXPECT_TRUE(bar == gpi::kActiveTitle || bar == gpi::kInactiveTitle);
  Rgb ink = bar == gpi::kActiveTitle ? gpi::kActiveTitleText : gpi::kInactiveTitleText;
  EXPECT_GT(count(title, RECTL{r.xRight / 4, 0, 3 * r.xRight / 4, r.yTop}, ink), 20);
}

TEST_F(RenderTest, EntryFieldShowsHiddenTextAsStarsAndACaretWhenFocused) {
  HWND entry =
      child(WC_ENTRYFIELD, ES_MARGIN | ES_AUTOSCROLL | ES_UNREADABLE, "", 20, 100, 150, 24, 66);
  // The focus has to be set before rendering, because the caret is drawn only in the focused
  // field.
  WinSetFocus(HWND_DESKTOP, entry);
  render();
  // Empty and focused: the caret is the only black column in the text area.
  int caret = count(entry, RECTL{4, 4, 10, 20}, gpi::kBlack);
  EXPECT_GT(caret, 5);
  for (char c : std::string("pw")) type_char(entry, c);
  render();
  // The stars add black pixels to those of the caret, which is why its count serves as the lower
  // bound.
  EXPECT_GT(count(entry, RECTL{4, 3, 40, 21}, gpi::kBlack), caret);
  // Two characters reach nowhere near column 140, so the background shows there.
  EXPECT_EQ(pixel(entry, 140, 12), gpi::kWhite);
}

TEST_F(RenderTest, PushButtonsCheckBoxesListsAndContainersDraw) {
  HWND push = child(WC_BUTTON, BS_PUSHBUTTON | BS_DEFAULT, "OK", 20, 20, 80, 26);
  HWND check = child(WC_BUTTON, BS_AUTOCHECKBOX, "Create objects", 120, 20, 150, 20);
  WinSendMsg(check, BM_SETCHECK, MPFROMSHORT(1), 0);
  HWND list = child(WC_LISTBOX, 0, "", 20, 60, 180, 80);
  WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("Drive C: 100 megabytes free."));
  // The selection gives the first row its highlight, which is measured further down.
  WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
  render();
  EXPECT_EQ(pixel(push, 0, 0), gpi::kBlack);                      // default emphasis
  EXPECT_EQ(pixel(push, 40, 5), gpi::kPaleGray);                  // the face
  EXPECT_GT(count(push, RECTL{25, 5, 55, 21}, gpi::kBlack), 10);  // "OK"
  EXPECT_GT(count(check, RECTL{2, 4, 12, 16}, gpi::kBlack), 5);   // the tick
  RECTL lr{};
  WinQueryWindowRect(list, &lr);
  // Rows start at the top edge, so the band from 18 to 3 below yTop lies on the first item. Near
  // the bottom there is no item and the list stays white.
  EXPECT_GT(count(list, RECTL{3, lr.yTop - 18, 160, lr.yTop - 3}, gpi::kHiliteBackground), 200);
  EXPECT_EQ(pixel(list, 60, 10), gpi::kWhite);
}

TEST_F(RenderTest, RadioButtonsGroupBoxesCombosAndSpinButtonsDraw) {
  HWND radio = child(WC_BUTTON, BS_AUTORADIOBUTTON, "Full", 20, 20, 120, 20);
  // The click goes through the button's own handling, which checks it; the dot looked for below
  // depends on that.
  WinSendMsg(radio, BM_CLICK, 0, 0);
  HWND group = child(WC_STATIC, SS_GROUPBOX, "Options", 20, 60, 160, 80);
  HWND combo = child(WC_COMBOBOX, CBS_DROPDOWN, "English", 200, 150, 150, 60);
  HWND spin = child(WC_SPINBUTTON, SPBS_MASTER, "42", 200, 100, 80, 24);
  render();
  EXPECT_GT(count(radio, RECTL{4, 8, 10, 13}, gpi::kBlack), 10);   // the dot of the checked button
  EXPECT_EQ(pixel(group, 0, 40), gpi::kDarkGray);                  // the etched frame
  EXPECT_GT(count(group, RECTL{6, 66, 60, 80}, gpi::kBlack), 20);  // its title
  RECTL cr{};
  WinQueryWindowRect(combo, &cr);
  // The combo box's height of 60 includes its drop-down list, so the entry line and its arrow are
  // sought in the top 20 rows.
  EXPECT_GT(count(combo, RECTL{cr.xRight - 16, cr.yTop - 20, cr.xRight, cr.yTop}, gpi::kBlack),
            5);                                                                       // drop arrow
  EXPECT_GT(count(combo, RECTL{4, cr.yTop - 18, 80, cr.yTop - 2}, gpi::kBlack), 20);  // "English"
  // This client point is (10, 5) of the combo box, in the lower part kept for the list.
  EXPECT_EQ(pixel(client_, 210, 155), gpi::kPaleGray);  // the hidden list leaves the page showing
  EXPECT_GT(count(spin, RECTL{4, 4, 60, 20}, gpi::kBlack), 10);  // "42"
  EXPECT_GT(count(spin, RECTL{66, 0, 80, 24}, gpi::kBlack), 6);  // the arrows
}

TEST_F(RenderTest, MleShowsItsLinesAndAScrollBar) {
  HWND mle =
      child(WC_MLE, MLS_WORDWRAP | MLS_BORDER | MLS_VSCROLL | MLS_READONLY, "", 20, 20, 200, 100);
  std::string text;
  // Thirty lines are far more than a window 100 high can show, so the bar has something to scroll.
  for (int i = 0; i < 30; ++i) text += "Line of the read-me file that wraps.\r\n";
  WinSetWindowText(mle, text.c_str());
  render();
  EXPECT_GT(count(mle, RECTL{4, 80, 150, 96}, gpi::kBlack), 30);
  EXPECT_EQ(pixel(mle, 100, 50), gpi::kWhite);
  EXPECT_GT(count(mle, RECTL{186, 84, 198, 96}, gpi::kBlack), 4);  // the up arrow of the bar
}

TEST_F(RenderTest, ContainerDetailsViewShowsFolderIconsAndNames) {
  // The record core must stay the first member: the container works with RECORDCORE pointers, and
  // the casts below turn them back into DirRecord.
  struct DirRecord {
    RECORDCORE core;
    HPOINTER icon;
    PSZ name;
  };
  HWND cnr = child(WC_CONTAINER, CCS_SINGLESEL | CCS_AUTOPOSITION | CCS_READONLY, "", 20, 20, 250,
                   150, 37);
  // One call allocates both column descriptions as a linked list; the second is reached through
  // pNextFieldInfo.
  auto* first = static_cast<PFIELDINFO>(
      PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(2), 0)));
  first->flData = CFA_BITMAPORICON | CFA_CENTER | CFA_SEPARATOR | CFA_HORZSEPARATOR;
  // The container finds a column's value by this byte offset into the record, so it must name a
  // member of the type the column's flags announce.
  first->offStruct = offsetof(DirRecord, icon);
  first->pNextFieldInfo->flData = CFA_STRING | CFA_LEFT | CFA_HORZSEPARATOR;
  first->pNextFieldInfo->offStruct = offsetof(DirRecord, name);
  // The order member takes either a pointer or a constant such as CMA_FIRST, hence the cast. The
  // last number must match the two columns in the list.
  FIELDINFOINSERT fi{sizeof fi, reinterpret_cast<PFIELDINFO>(CMA_FIRST), TRUE, 2};
  WinSendMsg(cnr, CM_INSERTDETAILFIELDINFO, MPFROMP(first), MPFROMP(&fi));
  CNRINFO info{};
  info.flWindowAttr = CV_DETAIL | CV_MINI;
  info.slBitmapOrIcon = {15, 15};
  // The mask tells the container which members of info to use; the rest are ignored.
  WinSendMsg(cnr, CM_SETCNRINFO, MPFROMP(&info), MPFROMLONG(CMA_FLWINDOWATTR | CMA_SLBITMAPORICON));
  // A folder icon with a picture: yellow with a transparent corner.
  DecodedBitmap folder;
  folder.width = folder.height = 16;
  // Pixels are alpha, red, green, blue from the top byte down, so 0xFFFFFF00 is opaque yellow, and
  // a zero pixel has no opacity.
  folder.pixels.assign(256, 0xFFFFFF00u);
  folder.pixels[0] = 0;  // transparent
  // The picture has to be registered under its id before WinLoadPointer asks for that id.
  pm_register_pointer_resource(4243, folder);
  HPOINTER icon = WinLoadPointer(HWND_DESKTOP, 0, 4243);
  // The size passed is what a record needs beyond RECORDCORE, not the whole structure.
  auto* r = static_cast<DirRecord*>(PVOIDFROMMR(WinSendMsg(
      cnr, CM_ALLOCRECORD, MPFROMLONG(sizeof(DirRecord) - sizeof(RECORDCORE)), MPFROMSHORT(2))));
  auto* r2 = reinterpret_cast<DirRecord*>(r->core.preccNextRecord);
  r->icon = r2->icon = icon;
  // Only the pointer is stored, so the text must outlive the container; string literals do.
  r->name = const_cast<char*>("..");
  r2->name = const_cast<char*>("PROGRAMS");
  RECORDINSERT ri{sizeof ri, reinterpret_cast<PRECORDCORE>(CMA_END), nullptr, TRUE, CMA_TOP, 2};
  // The first record leads to the second by its link, and the count of 2 in ri has to agree with
  // that chain.
  WinSendMsg(cnr, CM_INSERTRECORD, MPFROMP(r), MPFROMP(&ri));
  WinSendMsg(cnr, CM_SETRECORDEMPHASIS, MPFROMP(r2), MPFROM2SHORT(TRUE, CRA_SELECTED));
  render();
  // Two icons of 15 by 15 have 450 pixels; a limit of 400 leaves room for the transparent corners.
  EXPECT_GT(count(cnr, RECTL{2, 110, 30, 148}, Rgb{255, 255, 0}),
            2 * 200);  // two icons, 15 x 15 each
  EXPECT_GT(count(cnr, RECTL{30, 100, 200, 148}, gpi::kHiliteBackground),
            100);  // the selected name
  EXPECT_GT(count(cnr, RECTL{30, 100, 200, 148}, gpi::kHiliteText), 20);
  EXPECT_EQ(pixel(cnr, 150, 20), gpi::kWhite);
}

TEST_F(RenderTest, BitmapsShowAtNaturalSizeOrStretched) {
  DecodedBitmap image;
  image.width = 2;
  image.height = 2;
  // The pixels run row by row from the top, whereas PM's y runs from the bottom, so the first one
  // is expected at the highest y below.
  image.pixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                  0xFFFFFFFFu};  // top: red green; bottom: blue white
  pm_register_bitmap_resource(4242, image);
  HPS hps = WinGetPS(client_);
  HBITMAP hbm = GpiLoadBitmap(hps, 0, 4242, 0, 0);
  WinReleasePS(hps);
  ASSERT_NE(hbm, NULLHANDLE);
  HWND picture = child(WC_STATIC, SS_BITMAP, "", 20, 20, 50, 50);
  WinSendMsg(picture, SM_SETHANDLE, MPFROMLONG(hbm), 0);
  // The 4 reserves bytes in each window of the class, where the next lines store the bitmap handle
  // at QWL_USER for stretch_proc.
  ASSERT_TRUE(WinRegisterClass(hab_, "StretchTest", stretch_proc, 0, 4));
  HWND stretched = child("StretchTest", 0, "", 100, 20, 40, 40);
  // The handle must be in place before rendering, since stretch_proc reads it while painting.
  WinSetWindowULong(stretched, QWL_USER, hbm);
  render();
  // A bitmap of 2 by 2 in a window 50 high fills rows 49 and 48 at the left; the rest, such as
  // (10, 40), keeps the background.
  EXPECT_EQ(pixel(picture, 0, 49), (Rgb{255, 0, 0}));  // natural size, at the top left
  EXPECT_EQ(pixel(picture, 1, 48), (Rgb{255, 255, 255}));
  EXPECT_EQ(pixel(picture, 10, 40), gpi::kPaleGray);
  // Stretched to 40 by 40, each source pixel becomes a block of 20 by 20, and each probe lies 5 or
  // so in from the corner of its block.
  EXPECT_EQ(pixel(stretched, 5, 35), (Rgb{255, 0, 0}));  // each quarter one source pixel
  EXPECT_EQ(pixel(stretched, 35, 35), (Rgb{0, 255, 0}));
  EXPECT_EQ(pixel(stretched, 5, 5), (Rgb{0, 0, 255}));
  EXPECT_EQ(pixel(stretched, 35, 5), (Rgb{255, 255, 255}));
}

TEST_F(RenderTest, MessageBoxesShowTheIconOfTheirStyle) {
  struct Case {
    ULONG style;
    Rgb color;
  } cases[] = {{MB_INFORMATION, Rgb{0, 0, 255}},
               {MB_ERROR, Rgb{255, 0, 0}},
               {MB_ICONEXCLAMATION, Rgb{255, 255, 0}}};
  for (const Case& c : cases) {
    // The value stays -1 if the box was never rendered, which the final check rejects just like a
    // count that is too low.
    int found = -1;
    // The answerer runs while WinMessageBox is waiting, so the box's windows exist only during
    // this call. Whatever it returns becomes the result of WinMessageBox.
    agent::set_message_box_answerer([&](const agent::MessageBoxInfo& info) -> std::optional<ULONG> {
      if (gpi::render_window(info.hwnd)) {
        std::shared_ptr<WindowSurface> shared = pm_window_surface(info.hwnd);
        // The surface is shared, so its lock is held for as long as the pixels are being read.
        std::lock_guard lock(shared->lock);
        auto* surface = static_cast<cairo_surface_t*>(shared->cairo_surface);
        found = 0;
        for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
          auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                       y * cairo_image_surface_get_stride(surface));
          for (int x = 0; x < cairo_image_surface_get_width(surface); ++x)
            found += (row[x] & 0xFFFFFF) ==
                     static_cast<std::uint32_t>((c.color.r << 16) | (c.color.g << 8) | c.color.b);
        }
      }
      return MBID_OK;
    });
    EXPECT_EQ(
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Disk full.", "Installer", 0, MB_OK | c.style),
        MBID_OK);
    // The answerer refers to local variables of this loop pass, so it must be removed before they
    // go out of scope.
    agent::clear_message_box_answerer();
    EXPECT_GT(found, 150) << c.style;
  }
}

// A message box's windows as laid out, read while it is up.
struct BoxSeen {
  // Positions of the text and icon are relative to the box, with y counted from its lower edge.
  SWP box{}, text{}, icon{};
  std::vector<SWP> buttons;
  int text_rows_inked = 0;  // rows of the text window with black pixels in them
  int icon_blue = 0;
};

// Puts up a message box and returns its layout. The measuring happens in the answerer, since the
// windows are gone once WinMessageBox returns; only plain values are copied out, no handles.
BoxSeen show_box(const char* text, ULONG style) {
  BoxSeen seen;
  agent::set_message_box_answerer([&](const agent::MessageBoxInfo& info) -> std::optional<ULONG> {
    WinQueryWindowPos(info.hwnd, &seen.box);
    HENUM e = WinBeginEnumWindows(info.hwnd);
    HWND text_window = 0, icon_window = 0;
    for (HWND c; (c = WinGetNextWindow(e)) != NULLHANDLE;) {
      SWP swp{};
      WinQueryWindowPos(c, &swp);
      char cls[8] = {};
      WinQueryClassName(c, sizeof cls, cls);
      if (std::string(cls) == WC_BUTTON) seen.buttons.push_back(swp);
      // The text and the icon are told apart by id: 0x7F00 marks the text, and a static control
      // with id 0 is the icon.
      if (WinQueryWindowUShort(c, QWS_ID) == 0x7F00) seen.text = swp, text_window = c;
      if (std::string(cls) == WC_STATIC && WinQueryWindowUShort(c, QWS_ID) == 0)
        seen.icon = swp, icon_window = c;
    }
    WinEndEnumWindows(e);
    test::RenderedWindow shown(info.hwnd);
    // Without a text window the loop does not run, and the count of inked rows stays 0. A row is
    // left at its first black pixel, as one is enough to count it.
    for (LONG y = 0; text_window && y < seen.text.cy; ++y) {
      bool inked = false;
      for (LONG x = 0; x < seen.text.cx && !inked; ++x)
        inked = shown.at(text_window, x, y) == gpi::kBlack;
      seen.text_rows_inked += inked;
    }
    if (icon_window) seen.icon_blue = shown.count(icon_window, RECTL{0, 0, 32, 32}, Rgb{0, 0, 255});
    // Answering with the first button on offer works for any style, so the helper needs no
    // knowledge of the buttons.
    return info.buttons.front();
  });
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, "Installer", 0, style);
  agent::clear_message_box_answerer();
  std::reverse(seen.buttons.begin(), seen.buttons.end());  // left to right
  return seen;
}

TEST_F(RenderTest, MessageBoxesAreLaidOutAsPmLaysThemOut) {
  BoxSeen small = show_box("Done.", MB_OK | MB_INFORMATION);
  std::string long_text =
      "The file C:\\APPS\\SAMPLE\\BIN\\SAMPLE.EXE could not be written because the "
      "disk is full. Free some space on drive C: and try the installation again, or choose "
      "another drive for it.";
  BoxSeen big = show_box(long_text.c_str(), MB_YESNOCANCEL | MB_ERROR);
  for (const BoxSeen* b : {&small, &big}) {
    // The icon at the upper left, the text beside it, the buttons centred in a row below.
    ASSERT_FALSE(b->buttons.empty());
    EXPECT_GT(b->icon.cx, 0);
    EXPECT_GE(b->text.x, b->icon.x + b->icon.cx + 8);
    // The maximum equals the icon's top edge only if the text does not rise above it.
    EXPECT_EQ(b->icon.y + b->icon.cy, std::max(b->icon.y + b->icon.cy, b->text.y + b->text.cy));
    LONG left = b->buttons.front().x, right = b->buttons.back().x + b->buttons.back().cx;
    // The sum of the two outer edges is twice the middle of the row, so it is compared with the
    // full width. A difference of 1 is allowed for rounding: edges at 100 and 200 in a box 301
    // wide give 300 against 301.
    EXPECT_LE(std::abs((left + right) - b->box.cx), 1) << "buttons centred";
    for (const SWP& button : b->buttons) EXPECT_LT(button.y + button.cy, b->text.y);
    EXPECT_LT(b->text.x + b->text.cx, b->box.cx) << "the text inside the box";
    EXPECT_GT(b->text_rows_inked, 0);
  }
  // Sized to the text: a short notice is small, one line centred on the icon; a long text is
  // broken into lines at a readable width, the box as tall as they need.
  EXPECT_GT(small.icon_blue, 100) << "the information icon";
  EXPECT_LT(small.box.cx, 260);
  // Both centres are halved as integers, so heights that differ in parity can still agree.
  EXPECT_EQ(small.text.y + small.text.cy / 2, small.icon.y + small.icon.cy / 2);
  EXPECT_LE(big.text.cx, 430);
  EXPECT_GE(big.text.cy, 3 * 14);
  EXPECT_GT(big.box.cy, small.box.cy);
  // Three lines with at least eight inked rows each give 24; a text cut off after its first line
  // would stay below that.
  EXPECT_GE(big.text_rows_inked, 3 * 8) << "every line drawn, none cut off";
  EXPECT_EQ(big.buttons.size(), 3u);
}

TEST_F(RenderTest, PaintsAfterAChangeMarkTheSurfaceOutOfDate) {
  HWND slider = child(WC_SLIDER, SLS_READONLY | SLS_RIBBONSTRIP, "", 20, 40, 300, 24);
  // Pending paints are handled before and after the first render, so the mark found later can only
  // come from the slider change.
  pump();
  render();
  pump();
  EXPECT_FALSE(gpi::needs_render(frame_));
  WinSendMsg(slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE),
             MPFROMLONG(100));
  pump();  // the slider's WM_PAINT comes from its invalidation
  // Handling the paint marks the surface but does not redraw it; only the render() that follows
  // clears the mark.
  EXPECT_TRUE(gpi::needs_render(frame_));
  render();
  EXPECT_FALSE(gpi::needs_render(frame_));
}

TEST_F(RenderTest, MnemonicLetterIsUnderlinedAsPmDrawsIt) {
  struct Case {
    PCSZ cls;
    ULONG style;
  };
  for (const Case& c : {Case{WC_BUTTON, BS_PUSHBUTTON}, Case{WC_BUTTON, BS_AUTOCHECKBOX},
                        Case{WC_STATIC, SS_TEXT | DT_LEFT | DT_VCENTER | DT_MNEMONIC}}) {
    SCOPED_TRACE(c.style);
    // The two controls differ only in the tilde and their position, so a row by row comparison
    // leaves just the underline.
    HWND marked = child(c.cls, c.style, "~Next >", 20, 150, 90, 30, 7);
    HWND plain = child(c.cls, c.style, "Next >", 20, 100, 90, 30, 8);
    render();
    // Row by row, the marked text has the plain one's pixels and one row more: a line under
    // its first letter, a few pixels long, in the text's colour.
    int extra_rows = 0, line_length = 0;
    // The outermost rows and columns are left out, which keeps the edge of a button out of the
    // counts.
    for (LONG y = 1; y < 29; ++y) {
      int a = 0, b = 0;
      for (LONG x = 1; x < 89; ++x) {
        a += pixel(marked, x, y) == gpi::kBlack;
        b += pixel(plain, x, y) == gpi::kBlack;
      }
      if (a > b) {
        ++extra_rows;
        // The surplus of black pixels in the row is the length of the line, provided the plain
        // text has none there.
        line_length = a - b;
      }
    }
    EXPECT_EQ(extra_rows, 1);
    EXPECT_GE(line_length, 4);
    EXPECT_LE(line_length, 12) << "only the letter N is underlined";
    // The next case uses the same two places, so the windows must be gone before it draws.
    WinDestroyWindow(marked);
    WinDestroyWindow(plain);
  }
}

TEST_F(RenderTest, PngHasTheWindowsExactSize) {
  // The process id keeps test processes running side by side from writing to the same file.
  std::string path = (std::filesystem::temp_directory_path() /
                      ("pmsfx_render_" + std::to_string(getpid()) + ".png"))
                         .string();
  ASSERT_TRUE(gpi::write_window_png(frame_, path));
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  EXPECT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png), 420);
  EXPECT_EQ(cairo_image_surface_get_height(png), 320);
  cairo_surface_destroy(png);
  // Any window can be saved, at its own size.
  HWND text = child(WC_STATIC, SS_TEXT, "Status", 10, 10, 100, 30);
  // The same path is written again, so the sizes read next also show that the first picture was
  // replaced.
  ASSERT_TRUE(gpi::write_window_png(text, path));
  png = cairo_image_surface_create_from_png(path.c_str());
  EXPECT_EQ(cairo_image_surface_get_width(png), 100);
  EXPECT_EQ(cairo_image_surface_get_height(png), 30);
  cairo_surface_destroy(png);
  std::remove(path.c_str());
  // A handle that belongs to no window has to be reported by a false result, not by a crash.
  EXPECT_FALSE(gpi::write_window_png(0x7FFFFFF0, path));
}

}  // namespace
}  // namespace pmsfx::testing
