// The toolkit over the PM stand-in: controls and window operations, packing into real
// windows, layout on WM_SIZE, the client procedure and its hook, the message loop, the release
// of Box records, bitmaps and bitmap files, and a whole page inspected through the agent.
#include "toolkit/toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bitmap_bytes.h"
#include "platform/cp/cp.h"
#include "platform/pm/agent/agent.h"
#include "platform/pm/dialogs/resources.h"
#include "resources/toolkit_pictures.h"
#include "support/message_sequence.h"

namespace pmsfx {
namespace {

// Messages the hook saw, and what it answers.
using HookMessage = std::pair<ULONG, std::uintptr_t>;  // message, first parameter
// What one test shares with recording_hook: the messages in the order they arrived, and an
// optional reply function. While answer is empty, each message is recorded and then reported as
// not handled, so the client goes on with its own processing.
struct HookRecord {
  std::vector<HookMessage> messages;
  std::function<std::int32_t(HWND, ULONG, MPARAM, MPARAM)> answer;
};

// Success when the hook saw exactly this sequence (optional steps there or not).
::testing::AssertionResult hook_saw(const std::vector<HookMessage>& got,
                                    const std::vector<test::Expected<HookMessage>>& expected) {
  return test::matches_sequence(got, expected, [](const HookMessage& m) {
    // std::hex stays set on the stream, so the parameter prints in hexadecimal as well: the pair
    // (0x20, 15) reads "message 0x20(0xf)".
    std::ostringstream out;
    out << "message 0x" << std::hex << m.first << "(0x" << m.second << ")";
    return out.str();
  });
}
// The hook is a plain function and gets no pointer to the fixture, so it finds the running test's
// record through this global. SetUp points it at the fixture's record_ and TearDown clears it,
// because record_ dies with the fixture.
HookRecord* hook_record = nullptr;

std::int32_t recording_hook(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (hook_record == nullptr) return kHookNotHandled;
  // Recording comes before the answer, so a message is listed whatever the test replies to it.
  // Only the first parameter is kept; a test that needs the second has to look at it in answer.
  hook_record->messages.emplace_back(msg, reinterpret_cast<std::uintptr_t>(mp1));
  return hook_record->answer ? hook_record->answer(window, msg, mp1, mp2) : kHookNotHandled;
}

// Fixture for tests with real windows. GoogleTest builds a new object for each test, so record_
// and windows_ start empty, while the anchor and queue are static and serve a whole suite. Suites
// derived from this one run SetUpTestSuite again and store their handles in the same static
// members.
class Toolkit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    // The anchor and queue were just made here, so bk_init gets 0; InitCanMakeTheToolkitsOwnQueue
    // passes 1 to have the toolkit make them.
    bk_init(0);
  }

  void SetUp() override {
    hook_record = &record_;
    bk_set_hook(recording_hook);
    box_release_orphans();  // records of box windows earlier tests destroyed
    // Taken after the orphans are gone. Counted earlier, the baseline would include records that
    // may be released in the middle of the test, and the checks of the form baseline plus n would
    // come out too low.
    baseline_boxes_ = box_live_count();
  }

  void TearDown() override {
    // The windows go while the hook and its record are still in place, since destroying them can
    // still send messages to the hook. Only after that are both pointers cleared.
    for (HWND w : windows_) WinDestroyWindow(w);
    bk_set_hook(nullptr);
    hook_record = nullptr;
  }

  // A window destroyed after the test.
  HWND keep(HWND w) {
    // Meant for windows that nothing else destroys. A test that destroys a kept window itself must
    // also take it out of windows_, or TearDown would destroy the same handle a second time.
    windows_.push_back(w);
    return w;
  }

  // Closes the frame as a user would; should that fail, ends the loop anyway so that the
  // test reports instead of hanging.
  static void end_loop(HWND frame) {
    bool closed = agent::close_window(frame);
    // EXPECT and not ASSERT: an ASSERT would return here and skip the WM_QUIT below, leaving the
    // loop running and the test hanging.
    EXPECT_TRUE(closed);
    // This runs on the helper thread, so the message is posted to hmq_ by name: that is the queue
    // the loop on the test thread reads.
    if (!closed) WinPostQueueMsg(hmq_, WM_QUIT, MPVOID, MPVOID);
  }

  static HWND client_of(HWND frame) { return WinWindowFromID(frame, FID_CLIENT); }

  static SWP pos(HWND w) {
    // Zeroed first, so a failed query yields zeros instead of leftover stack contents. Positions
    // are relative to the parent's lower left corner and y grows upwards, which all the placement
    // checks below depend on.
    SWP swp{};
    WinQueryWindowPos(w, &swp);
    return swp;
  }

  static std::string class_name(HWND w) {
    // Predefined window classes come back as a number sign and digits, such as "#3" for buttons,
    // and registered classes by their own name. The buffer holds at most 31 characters and the
    // terminator.
    char name[32] = {};
    WinQueryClassName(w, sizeof name, name);
    return name;
  }

  static std::string text_of(HWND w) {
    char buf[256] = {};
    WinQueryWindowText(w, sizeof buf, buf);
    return buf;
  }

  static std::string font_of(HWND w) {
    char buf[64] = {};
    ULONG id = 0;
    // QPF_NOINHERIT limits the query to the window itself. Without it a control that was never
    // given a font could report the one of its owner, and the rows that expect no font would prove
    // nothing.
    ULONG n = WinQueryPresParam(w, PP_FONTNAMESIZE, 0, &id, sizeof buf, buf, QPF_NOINHERIT);
    return n == 0 ? std::string() : std::string(buf);
  }

  // The colour index set on the window itself, or nullopt.
  static std::optional<std::int32_t> color_of(HWND w, ULONG id) {
    std::int32_t value = 0;
    ULONG found = 0;
    ULONG n = WinQueryPresParam(w, id, 0, &found, sizeof value, &value, QPF_NOINHERIT);
    // The result is the number of bytes stored. Anything but four means that no colour index was
    // set here, and value must then not be read as a colour, since 0 is itself a possible index.
    if (n != sizeof value) return std::nullopt;
    return value;
  }

  static inline HAB hab_ = NULLHANDLE;
  static inline HMQ hmq_ = NULLHANDLE;
  HookRecord record_;
  int baseline_boxes_ = 0;
  std::vector<HWND> windows_;
};

// ---------------------------------------------------------------------------------------
// Controls.

struct ControlCase {
  // Also becomes the suffix of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores.
  const char* name;
  // A function and not a ready window: the table is built before the suite has set up the toolkit,
  // so the control may only be made inside the test body.
  HWND (*make)();
  const char* window_class;
  // Compared as a whole word, so an extra bit fails a row just as a missing one does.
  ULONG style;
  const char* text;
  // True expects "9.WarpSans" set on the control itself, false expects no font of its own.
  bool font;
  // An empty value expects that no colour was set on the control, which is different from
  // expecting some default index.
  std::optional<std::int32_t> foreground, background;
  USHORT id;
};

class Controls : public Toolkit, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(Controls, HaveTheirClassStyleTextFontAndColours) {
  const ControlCase& c = GetParam();
  HWND w = keep(c.make());
  // Stops the row at once, because every check below asks something of this window.
  ASSERT_NE(w, NULLHANDLE);
  EXPECT_EQ(class_name(w), c.window_class);
  EXPECT_EQ(WinQueryWindowULong(w, QWL_STYLE), c.style);
  EXPECT_EQ(text_of(w), c.text);
  EXPECT_EQ(font_of(w), c.font ? "9.WarpSans" : "");
  EXPECT_EQ(color_of(w, PP_FOREGROUNDCOLORINDEX), c.foreground);
  EXPECT_EQ(color_of(w, PP_BACKGROUNDCOLORINDEX), c.background);
  EXPECT_EQ(WinQueryWindowUShort(w, QWS_ID), c.id);
  // Hidden until packed: a child of the object window, creation size, no owner.
  EXPECT_EQ(WinQueryWindow(w, QW_PARENT), HWND_OBJECT);
  EXPECT_EQ(WinQueryWindow(w, QW_OWNER), NULLHANDLE);
  SWP swp = pos(w);
  // The creation size of 2000 by 1000 doubles as a sign that no layout has placed the control yet;
  // SizingTheWindowLaysItOutAndLaterItemsEndOnTop relies on it too.
  EXPECT_EQ(swp.cx, 2000);
  EXPECT_EQ(swp.cy, 1000);
}

// These are colour indices, not RGB values. Some are negative, so they have to stay signed like
// the value color_of reads.
constexpr std::int32_t kBlack = -1, kWhite = -2, kPaleGray = 15;

// Several rows share a window class and differ only in style: button, checkbox and radiobutton are
// all "#3" with 0x80000000, 0x80000002 and 0x80000004, and the password field is the entry field
// plus the bit 0x80. The list box constructor takes no id, hence the 0 in its row.
INSTANTIATE_TEST_SUITE_P(
    Table, Controls,
    ::testing::Values(
        ControlCase{"container", [] { return bk_container_new(11); }, "#37", 0x8000002C, "", true,
                    std::nullopt, std::nullopt, 11},
        ControlCase{"text", [] { return bk_text_new("Hello", 12); }, "#5", 0x80000001, "Hello",
                    true, kBlack, kPaleGray, 12},
        ControlCase{"mle", [] { return bk_mle_new(13); }, "#10", 0x80020037, "", true, std::nullopt,
                    std::nullopt, 13},
        ControlCase{"entryfield", [] { return bk_entryfield_new("C:\\APPS", 14); }, "#6",
                    0x8002000C, "C:\\APPS", true, std::nullopt, std::nullopt, 14},
        ControlCase{"password", [] { return bk_entryfield_password_new("secret", 15); }, "#6",
                    0x8002008C, "secret", true, std::nullopt, std::nullopt, 15},
        ControlCase{"combobox", [] { return bk_combobox_new("C:", 16); }, "#2", 0x80010002,
                    "C:", true, kBlack, kWhite, 16},
        ControlCase{"button", [] { return bk_button_new("~Next", 17); }, "#3", 0x80000000, "~Next",
                    true, std::nullopt, std::nullopt, 17},
        ControlCase{"spinbutton", [] { return bk_spinbutton_new("1", 18); }, "#32", 0x80000010, "1",
                    true, std::nullopt, std::nullopt, 18},
        ControlCase{"slider", [] { return bk_slider_new(19); }, "#38", 0x80000000, "", false,
                    std::nullopt, std::nullopt, 19},
        ControlCase{"checkbox", [] { return bk_checkbox_new("Icons", 20); }, "#3", 0x80000002,
                    "Icons", true, kBlack, kPaleGray, 20},
        ControlCase{"radiobutton", [] { return bk_radiobutton_new("Accept", 21); }, "#3",
                    0x80000004, "Accept", true, kBlack, kPaleGray, 21},
        ControlCase{"listbox_always_id_0", [] { return bk_listbox_new(); }, "#7", 0x80000004, "",
                    true, std::nullopt, std::nullopt, 0},
        ControlCase{"bitmap", [] { return bk_bitmap_new(22); }, "#5", 0x80000001, "", false,
                    std::nullopt, std::nullopt, 22},
        ControlCase{"bitmapfile", [] { return bk_bitmapfile_new(23); }, "RUDUREZUZADO", 0x80000000,
                    "", false, std::nullopt, std::nullopt, 23}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Toolkit, IdsKeepTheirLow16Bits) {
  HWND w = keep(bk_button_new("x", 0x12345));
  // The window keeps its id in 16 bits: 0x12345 & 0xFFFF is 0x2345. Two ids that differ only in
  // higher bits are therefore the same id to anyone who looks a control up by it.
  EXPECT_EQ(WinQueryWindowUShort(w, QWS_ID), 0x2345);
}

TEST_F(Toolkit, ColoursArePassedUnchanged) {
  HWND w = keep(bk_text_new("t", 1));
  EXPECT_TRUE(bk_window_set_color(w, -3, 1));  // BK_CLR_DEFAULT on BK_CLR_BLUE
  EXPECT_EQ(color_of(w, PP_FOREGROUNDCOLORINDEX), -3);
  EXPECT_EQ(color_of(w, PP_BACKGROUNDCOLORINDEX), 1);
  // Indices far below zero pass through as well; nothing clamps or masks them on the way to the
  // window.
  EXPECT_TRUE(bk_window_set_color(w, -2, -255));
  EXPECT_EQ(color_of(w, PP_FOREGROUNDCOLORINDEX), -2);
  EXPECT_EQ(color_of(w, PP_BACKGROUNDCOLORINDEX), -255);
  EXPECT_FALSE(bk_window_set_color(NULLHANDLE, 1, 1));
}

TEST_F(Toolkit, CheckStateKeepsTheLow16BitsAndReturnsThePreviousState) {
  HWND box = keep(bk_checkbox_new("x", 1));
  EXPECT_EQ(bk_checkbox_query(box), 0u);
  // Each call returns the state before it, so the expected value is always what the previous query
  // showed. The mask decides, not whether the argument is nonzero: 0x10000 is nonzero and still
  // clears the box.
  EXPECT_EQ(bk_checkbox_set(box, 0x10001), 0u);  // 1 after masking
  EXPECT_EQ(bk_checkbox_query(box), 1u);
  EXPECT_EQ(bk_checkbox_set(box, 0x10000), 1u);  // 0 after masking
  EXPECT_EQ(bk_checkbox_query(box), 0u);
}

TEST_F(Toolkit, WindowOperationsChangeTheWindowAndReturnThePlatformResult) {
  HWND w = keep(bk_button_new("old", 5));
  EXPECT_TRUE(bk_window_set_text(w, "new"));
  EXPECT_EQ(text_of(w), "new");
  EXPECT_TRUE(bk_window_set_font(w, "12.Helv"));
  EXPECT_EQ(font_of(w), "12.Helv");
  EXPECT_TRUE(bk_window_disable(w));
  EXPECT_FALSE(WinIsWindowEnabled(w));
  EXPECT_TRUE(bk_window_enable(w));
  EXPECT_TRUE(WinIsWindowEnabled(w));
  // Both arguments name the same single bit, and the style goes from 0x80000000 to 0x80000400, so
  // the bits outside it are left alone.
  EXPECT_TRUE(bk_window_set_style(w, 0x0400, 0x0400));  // BS_DEFAULT
  EXPECT_EQ(WinQueryWindowULong(w, QWL_STYLE), 0x80000400u);
  EXPECT_TRUE(bk_window_set_pos(w, 7, 9));
  EXPECT_EQ(pos(w).x, 7);
  EXPECT_EQ(pos(w).y, 9);
  // Sizing must not move the window: x is still the 7 set just before.
  EXPECT_TRUE(bk_window_set_usize(w, 70, 20));
  EXPECT_EQ(pos(w).cx, 70);
  EXPECT_EQ(pos(w).x, 7);
  EXPECT_TRUE(bk_window_set_pos_size(w, 1, 2, 3, 4));
  SWP swp = pos(w);
  EXPECT_EQ(std::vector<LONG>({swp.x, swp.y, swp.cx, swp.cy}), std::vector<LONG>({1, 2, 3, 4}));
  // The screen size depends on where the test runs, so it is compared with the system's own value;
  // the check for a width above zero rules out that both sides merely agree on 0.
  EXPECT_EQ(bk_screen_width(), WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
  EXPECT_EQ(bk_screen_height(), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
  EXPECT_GT(bk_screen_width(), 0);
  // Invalid handles fail in the platform's way and report it.
  EXPECT_FALSE(bk_window_set_text(NULLHANDLE, "x"));
  EXPECT_FALSE(bk_window_show(NULLHANDLE));
  EXPECT_FALSE(bk_window_destroy(NULLHANDLE));
}

TEST_F(Toolkit, IconsLoadFromTheProgramsResources) {
  HWND frame = keep(bk_window_new(HWND_DESKTOP, "Icons", FCF_TITLEBAR | FCF_SYSMENU));
  for (ULONG id : {kInstallerIconId, kDisketteIconId, kFolderIconId}) {
    EXPECT_TRUE(LONGFROMMR(bk_window_set_icon(frame, id)));
    // The icon is read back from the frame, because a true result alone would not show which
    // resource ended up there. Each pass replaces the icon set by the pass before.
    HPOINTER icon = static_cast<HPOINTER>(LONGFROMMR(WinSendMsg(frame, WM_QUERYICON, 0, 0)));
    EXPECT_EQ(pm_pointer_resource_id(icon), id);
    auto image = pm_pointer_image(icon);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->height, 32);
  }
}

// ---------------------------------------------------------------------------------------
// Top-level windows and boxes.

TEST_F(Toolkit, TopLevelWindowIsHiddenUntilShownOrSized) {
  const std::vector<std::function<BOOL(HWND)>> ways = {
      [](HWND f) { return bk_window_show(f); },
      [](HWND f) { return bk_window_set_usize(f, 200, 100); },
      [](HWND f) { return bk_window_set_pos_size(f, 10, 10, 200, 100); },
  };
  // Each way gets a new frame, since the first one leaves its frame visible and would hide a
  // failure of the next.
  for (const auto& make_visible : ways) {
    HWND frame = keep(bk_window_new(HWND_DESKTOP, "Page", FCF_TITLEBAR | FCF_SYSMENU));
    ASSERT_NE(frame, NULLHANDLE);
    EXPECT_EQ(class_name(frame), "#1");
    HWND client = client_of(frame);
    EXPECT_EQ(class_name(client), "dudevo");
    // The client carries an empty vertical Box with no padding from the start, which is why
    // controls can be packed straight into a new top-level window.
    Box* box = box_from_window(client);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(WinQueryWindowPtr(client, QWL_USER), box);
    EXPECT_EQ(box->orientation, BOXVERT);
    EXPECT_EQ(box->pad, 0);
    EXPECT_EQ(box->item_count, 0);
    EXPECT_FALSE(WinIsWindowVisible(frame));
    EXPECT_TRUE(make_visible(frame));
    EXPECT_TRUE(WinIsWindowVisible(frame));
  }
}

TEST_F(Toolkit, BoxesAreHiddenPaleGreyFrameWindowsCarryingTheirRecord) {
  HWND box = keep(bk_box_new(BOXHORZ, 4));
  EXPECT_EQ(class_name(box), "#1");
  EXPECT_EQ(WinQueryWindow(box, QW_PARENT), HWND_OBJECT);
  EXPECT_EQ(pos(box).cx, 2000);
  EXPECT_EQ(color_of(box, PP_FOREGROUNDCOLORINDEX), 15);
  EXPECT_EQ(color_of(box, PP_BACKGROUNDCOLORINDEX), 15);
  Box* record = box_from_window(box);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(WinQueryWindowPtr(box, QWL_USER), record);
  EXPECT_EQ(record->orientation, BOXHORZ);
  EXPECT_EQ(record->pad, 4);
  // The only structural difference from a group box: a plain box has no group_frame, while
  // bk_groupbox_new adds a static control as a child of the box to draw the border and title.
  EXPECT_EQ(record->group_frame, NULLHANDLE);

  HWND group = keep(bk_groupbox_new(BOXVERT, 12, "Options"));
  Box* g = box_from_window(group);
  ASSERT_NE(g, nullptr);
  ASSERT_NE(g->group_frame, NULLHANDLE);
  EXPECT_EQ(WinQueryWindow(g->group_frame, QW_PARENT), group);
  EXPECT_EQ(class_name(g->group_frame), "#5");
  EXPECT_EQ(WinQueryWindowULong(g->group_frame, QWL_STYLE), WS_VISIBLE | WS_GROUP | SS_GROUPBOX);
  EXPECT_EQ(text_of(g->group_frame), "Options");
  EXPECT_EQ(font_of(g->group_frame), "9.WarpSans");
  EXPECT_EQ(color_of(g->group_frame, PP_FOREGROUNDCOLORINDEX), -1);
  EXPECT_EQ(color_of(g->group_frame, PP_BACKGROUNDCOLORINDEX), 15);
  EXPECT_EQ(color_of(group, PP_BACKGROUNDCOLORINDEX), 15);
}

TEST_F(Toolkit, PackingSetsParentOwnerKindAndForcedExpansion) {
  HWND frame = keep(bk_window_new(HWND_DESKTOP, "Pack", 0));
  HWND client = client_of(frame);
  HWND row = bk_box_new(BOXHORZ, 0);
  HWND button = bk_button_new("OK", 1);
  HWND entry = bk_entryfield_new("", 2);
  HWND loose = keep(bk_box_new(BOXVERT, 0));
  HWND in_loose = bk_button_new("x", 3);

  bk_box_pack_start(loose, in_loose, 10, 10, 0, 0, 0);  // a box in no window yet
  // The row goes into the frame before its controls go into the row. Packed in this order, the
  // button gets the frame as its owner; in_loose, packed into a box that is in no window, gets
  // that box.
  bk_box_pack_start(frame, row, 0, 0, 0, 0, 0);         // into the top-level window
  bk_box_pack_start(row, button, 40, 20, 0, 0, 1);
  bk_box_pack_start(row, entry, 40, 20, 1, 0, 1);

  EXPECT_EQ(WinQueryWindow(row, QW_PARENT), client);
  EXPECT_EQ(WinQueryWindow(button, QW_PARENT), row);
  EXPECT_EQ(WinQueryWindow(in_loose, QW_PARENT), loose);
  // Owners: the client's owner is the frame; a box outside any window owns its items.
  EXPECT_EQ(WinQueryWindow(row, QW_OWNER), frame);
  EXPECT_EQ(WinQueryWindow(button, QW_OWNER), frame);
  // An entry field ends up with no owner at all, although it sits in the same row as the button,
  // whose owner is the frame.
  EXPECT_EQ(WinQueryWindow(entry, QW_OWNER), NULLHANDLE);
  EXPECT_EQ(WinQueryWindow(in_loose, QW_OWNER), loose);

  Box* top = box_from_window(client);
  ASSERT_EQ(top->item_count, 1);
  EXPECT_EQ(top->items[0].kind, ITEM_BOX);
  // The row was packed with both expand flags 0, and the record still says 1. One level down the
  // flags stay as given: 0 for the button and 1 for the entry field.
  EXPECT_EQ(top->items[0].h_expand, 1);  // forced in a top-level window
  EXPECT_EQ(top->items[0].v_expand, 1);
  Box* r = box_from_window(row);
  ASSERT_EQ(r->item_count, 2);
  EXPECT_EQ(r->items[0].window, button);
  EXPECT_EQ(r->items[0].kind, ITEM_WINDOW);
  EXPECT_EQ(r->items[0].h_expand, 0);
  EXPECT_EQ(r->items[1].window, entry);
  EXPECT_EQ(r->items[1].h_expand, 1);
  // The record keeps the size asked for when packing, separate from the window's present size, so
  // each layout can start from it again.
  EXPECT_EQ(r->items[1].orig_width, 40);
  EXPECT_EQ(r->items[1].pad, 1);

  // Into a window that carries no Box: ignored.
  HWND stray = bk_button_new("stray", 9);
  bk_box_pack_start(button, stray, 1, 1, 0, 0, 0);
  EXPECT_EQ(WinQueryWindow(stray, QW_PARENT), HWND_OBJECT);
  // The refused control is still a child of the object window, so destroying the frame would not
  // take it along.
  WinDestroyWindow(stray);
}

// The worked example of two windows, laid out by the client when the frame is sized.
TEST_F(Toolkit, SizingTheWindowLaysItOutAndLaterItemsEndOnTop) {
  HWND frame = keep(bk_window_new(HWND_DESKTOP, "Layout", 0));
  HWND client = client_of(frame);
  HWND a = bk_text_new("A", 1), b = bk_text_new("B", 2);
  bk_box_pack_start(frame, a, 200, 100, 0, 0, 0);
  bk_box_pack_start(frame, b, 200, 50, 0, 0, 0);
  EXPECT_EQ(pos(a).cx, 2000);  // unplaced until the first layout
  ASSERT_TRUE(bk_window_set_pos_size(frame, 0, 0, 300, 300));
  // A frame made with no flags has no title bar or border, so its client is the full 300 by 300
  // and the expected placements can be worked out from the frame's size.
  ASSERT_EQ(pos(client).cx, 300);
  ASSERT_EQ(pos(client).cy, 300);
  auto placement = [&](HWND w) {
    SWP s = pos(w);
    return std::vector<LONG>{s.x, s.y, s.cx, s.cy};
  };
  // The heights asked for, 100 and 50, double to fill 300, and each placed size comes out one
  // larger: 201 for A, 101 for B, and a width of 301. Items stack downwards, so B, packed last,
  // sits at y 0 and A starts above it at 101.
  EXPECT_EQ(placement(b), (std::vector<LONG>{0, 0, 301, 101}));
  EXPECT_EQ(placement(a), (std::vector<LONG>{0, 101, 301, 201}));
  // Item 1 (A) was placed last, so it is on top.
  EXPECT_EQ(WinQueryWindow(client, QW_TOP), a);

  // The same size again (a WM_SIZE the client gets once more) gives the same placements.
  WinSendMsg(client, WM_SIZE, MPFROM2SHORT(300, 300), MPFROM2SHORT(300, 300));
  // The result has to come from the sizes asked for when packing. Scaled from the current 301 by
  // 101, the windows would grow with each WM_SIZE.
  EXPECT_EQ(placement(b), (std::vector<LONG>{0, 0, 301, 101}));
  EXPECT_EQ(placement(a), (std::vector<LONG>{0, 101, 301, 201}));
  // A WM_SIZE of width 0 (minimising) changes nothing.
  WinSendMsg(client, WM_SIZE, 0, MPFROM2SHORT(0, 300));
  EXPECT_EQ(placement(a), (std::vector<LONG>{0, 101, 301, 201}));
}

TEST_F(Toolkit, DropDownReachesBelowItsSlot) {
  HWND frame = keep(bk_window_new(HWND_DESKTOP, "Combo", 0));
  HWND combo = bk_combobox_new("C:", 1), below = bk_text_new("x", 2);
  bk_box_pack_start(frame, combo, 100, 20, 0, 0, 0);
  bk_box_pack_start(frame, below, 100, 39, 0, 0, 0);
  bk_window_set_pos_size(frame, 0, 0, 100, 59);
  SWP s = pos(combo);
  // The heights 20 and 39 fill the 59 exactly, so the slots are 21 and 40 high and the combo's
  // slot starts at y 40. A combo box window includes its drop-down list, so 100 is added
  // downwards: the height is 21 + 100 = 121 and y is 40 - 100 = -60, while the top edge stays at
  // 61.
  EXPECT_EQ(std::vector<LONG>({s.x, s.y, s.cx, s.cy}), std::vector<LONG>({0, -60, 101, 121}));
}

TEST_F(Toolkit, GroupFrameCoversTheGroupBox) {
  HWND frame = keep(bk_window_new(HWND_DESKTOP, "Group", 0));
  HWND group = bk_groupbox_new(BOXVERT, 10, "Title");
  HWND x = bk_entryfield_new("", 1);
  bk_box_pack_start(group, x, 50, 20, 1, 0, 0);
  bk_box_pack_start(frame, group, 0, 0, 0, 0, 0);
  bk_window_set_pos_size(frame, 0, 0, 200, 100);
  HWND group_frame = box_from_window(group)->group_frame;
  auto placement = [&](HWND w) {
    SWP s = pos(w);
    return std::vector<LONG>{s.x, s.y, s.cx, s.cy};
  };
  EXPECT_EQ(placement(group), (std::vector<LONG>{0, 0, 201, 101}));
  // The same numbers as the group box, because a child is placed relative to its parent: 0, 0 is
  // the group's own corner.
  EXPECT_EQ(placement(group_frame), (std::vector<LONG>{0, 0, 201, 101}));
  // The pad of 10 is kept on both sides, so the width is 200 - 10 - 10 = 180. The field was packed
  // to expand sideways only and keeps its height of 20.
  EXPECT_EQ(placement(x), (std::vector<LONG>{10, 10, 180, 20}));
}

// ---------------------------------------------------------------------------------------
// The client procedure and the loop.

TEST_F(Toolkit, HookReturningZeroForSizeStillGetsTheLayout) {
  // Only WM_SIZE is answered with 0, which for another message would end its processing. Here the
  // layout must still run.
  record_.answer = [](HWND, ULONG msg, MPARAM, MPARAM) {
    return msg == WM_SIZE ? 0 : kHookNotHandled;
  };
  HWND frame = keep(bk_window_new(HWND_DESKTOP, "Hook", 0));
  HWND client = client_of(frame);
  HWND a = bk_text_new("A", 1);
  bk_box_pack_start(frame, a, 10, 10, 0, 0, 0);
  // Making and packing the windows may already have reached the hook. Clearing the record lets the
  // exact check at the end begin with the WM_SIZE sent below.
  record_.messages.clear();
  MRESULT r = WinSendMsg(client, WM_SIZE, 0, MPFROM2SHORT(50, 40));
  EXPECT_EQ(LONGFROMMR(r), 0u);
  // The text asked for 10 by 10, but items in a top-level window always expand, so it fills 50 by
  // 40 plus one each way.
  EXPECT_EQ(pos(a).cx, 51);
  EXPECT_EQ(pos(a).cy, 41);
  // The hook saw that WM_SIZE alone: the layout went on without telling it more.
  EXPECT_TRUE(hook_saw(record_.messages, {{{WM_SIZE, 0}}}));
}

TEST_F(Toolkit, HookResultOtherThanMinusOneIsTheMessagesResult) {
  // Only one message is answered, so WM_USER + 6 shows what becomes of a message the hook leaves
  // alone.
  record_.answer = [](HWND, ULONG msg, MPARAM, MPARAM) {
    return msg == WM_USER + 5 ? 1234 : kHookNotHandled;
  };
  HWND frame = keep(bk_window_new(HWND_DESKTOP, "Hook", 0));
  HWND client = client_of(frame);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(client, WM_USER + 5, 0, 0)), 1234u);
  // Left to the default processing: WinDefWindowProc answers 0.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(client, WM_USER + 6, 0, 0)), 0u);
  // A message sent to the frame in the WM_USER range reaches the client and the hook.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_USER + 5, 0, 0)), 1234u);
}

// Globals, because the routine travels as a bare address in a message parameter and so cannot be a
// lambda that captures the test's variables.
int routine_calls = 0;
std::uintptr_t routine_argument = 0;
void user_routine(MPARAM mp) {
  ++routine_calls;
  routine_argument = reinterpret_cast<std::uintptr_t>(mp);
}

TEST_F(Toolkit, UserMessageCallsTheRoutineItCarries) {
  HWND frame = keep(bk_window_new(HWND_DESKTOP, "User", 0));
  HWND client = client_of(frame);
  routine_calls = 0;
  WinSendMsg(client, WM_USER, MPVOID, MPVOID);  // the installer's own: reaches the hook only
  // A null first parameter means there is no routine to call; the message must then go on to the
  // hook instead of being used as an address.
  EXPECT_EQ(routine_calls, 0);
  ASSERT_FALSE(record_.messages.empty());
  EXPECT_EQ(record_.messages.back(), (std::pair<ULONG, std::uintptr_t>(WM_USER, 0)));
  // The first parameter is the routine's address and the second its argument. WinSendMsg returns
  // after the message is processed, so the count can be checked right away.
  WinSendMsg(client, WM_USER, reinterpret_cast<MPARAM>(&user_routine), MPFROMLONG(77));
  EXPECT_EQ(routine_calls, 1);
  EXPECT_EQ(routine_argument, 77u);
}

TEST_F(Toolkit, ClosingTheWindowEndsTheLoop) {
  HWND frame = keep(bk_window_new(HWND_DESKTOP, "Close me", FCF_TITLEBAR | FCF_SYSMENU));
  bk_window_set_pos_size(frame, 10, 10, 200, 100);
  // The user's part needs its own thread, because this one is busy in bk_main_loop until the
  // window closes.
  std::thread user([frame] {
    EXPECT_TRUE(agent::wait_idle(frame));
    end_loop(frame);
  });
  // Drops what creating and sizing the frame sent, so that the sequence below covers the loop
  // alone.
  record_.messages.clear();
  bk_main_loop(hab_, recording_hook);
  user.join();
  // The loop returned; the client saw its first paint and WM_CLOSE once (and left it to the
  // default processing), nothing after it.
  EXPECT_TRUE(hook_saw(record_.messages, {{{WM_PAINT, 0}, true}, {{WM_CLOSE, 0}}}));
}

TEST_F(Toolkit, SplitBarClassIsRegistered) {
  // Creating a window is the test for registration: an unknown class name would give a null
  // handle.
  HWND bar = keep(WinCreateWindow(HWND_OBJECT, kSplitBarClass, nullptr, 0, 0, 0, 10, 10, NULLHANDLE,
                                  HWND_TOP, 0, nullptr, nullptr));
  ASSERT_NE(bar, NULLHANDLE);
  EXPECT_EQ(class_name(bar), "vavuriveda");
}

// A thread of its own: bk_init makes the anchor and queue, bk_main_loop (0, hook) runs on them
// and ends them when WM_QUIT arrives.
TEST_F(Toolkit, InitCanMakeTheToolkitsOwnQueue) {
  HAB made = NULLHANDLE;
  HMQ queue = NULLHANDLE;
  // Starts as 1 so that the final check for a null handle can only succeed if bk_anchor really
  // returned one after the loop.
  HAB after = 1;
  std::thread own([&] {
    bk_init(1);
    made = bk_anchor();
    queue = bk_queue();
    HWND frame = bk_window_new(HWND_DESKTOP, "Own queue", 0);
    // Posted before the loop starts. The message waits in the queue, so the loop finds it and ends
    // without any user action.
    WinPostQueueMsg(queue, WM_QUIT, MPVOID, MPVOID);
    bk_main_loop(NULLHANDLE, recording_hook);
    after = bk_anchor();
    WinDestroyWindow(frame);
  });
  // The thread writes to these locals by reference, so they may be read only after the join.
  own.join();
  EXPECT_NE(made, NULLHANDLE);
  EXPECT_NE(queue, NULLHANDLE);
  EXPECT_EQ(after, NULLHANDLE);
  EXPECT_EQ(bk_hook(), &recording_hook);
}

// ---------------------------------------------------------------------------------------
// Release of Box records.

TEST_F(Toolkit, DestroyingAPageReleasesEveryBoxRecord) {
  // Not passed to keep, because the test destroys the frame itself.
  HWND frame = bk_window_new(HWND_DESKTOP, "Page", FCF_TITLEBAR);
  HWND outer = bk_box_new(BOXVERT, 2);
  HWND middle = bk_groupbox_new(BOXHORZ, 10, "Group");
  HWND inner = bk_box_new(BOXVERT, 0);
  HWND deepest = bk_box_new(BOXHORZ, 1);
  // Packed from the innermost box outwards, so the nesting is complete before any of it belongs to
  // the page and is released through it.
  bk_box_pack_start(deepest, bk_button_new("b", 1), 30, 10, 0, 0, 0);
  bk_box_pack_start(inner, deepest, 0, 0, 1, 1, 0);
  bk_box_pack_start(middle, inner, 0, 0, 1, 1, 0);
  bk_box_pack_start(outer, middle, 0, 0, 1, 1, 0);
  bk_box_pack_start(frame, outer, 0, 0, 0, 0, 0);
  bk_window_set_pos_size(frame, 0, 0, 300, 200);
  // Five records: the frame's client and the four boxes. The group box counts once, since its
  // border is a control and not a Box.
  EXPECT_EQ(box_live_count(), baseline_boxes_ + 5);
  EXPECT_TRUE(bk_window_destroy(frame));
  // No call to box_release_orphans here: destroying the frame alone must release the records at
  // every depth.
  EXPECT_EQ(box_live_count(), baseline_boxes_);
}

TEST_F(Toolkit, BoxDestroyedOnItsOwnReleasesItsRecordAndItsNestedOnes) {
  HWND lone = bk_box_new(BOXVERT, 0);
  HWND nested = bk_groupbox_new(BOXHORZ, 4, "x");
  bk_box_pack_start(lone, nested, 0, 0, 0, 0, 0);
  bk_box_pack_start(nested, bk_button_new("b", 1), 10, 10, 0, 0, 0);
  // Two records this time, as there is no top-level window whose client would add a third.
  EXPECT_EQ(box_live_count(), baseline_boxes_ + 2);
  EXPECT_TRUE(bk_window_destroy(lone));
  EXPECT_EQ(box_live_count(), baseline_boxes_);
  // Still a frame-class window that behaves as one until then.
  HWND box = keep(bk_box_new(BOXHORZ, 0));
  EXPECT_EQ(class_name(box), "#1");
  EXPECT_TRUE(bk_window_set_pos_size(box, 1, 2, 30, 40));
  EXPECT_EQ(pos(box).cx, 30);
}

// ---------------------------------------------------------------------------------------
// Bitmaps.

TEST_F(Toolkit, ResourceBitmapGoesToTheStaticAtItsNaturalSize) {
  HWND picture = keep(bk_bitmap_new(7));
  bk_window_set_bitmap(picture, kResourceBitmapId);
  // The control starts out as a text static, as the bitmap row of the table shows; giving it a
  // picture changes the type bits, so only those are compared.
  EXPECT_EQ(WinQueryWindowULong(picture, QWL_STYLE) & SS_TYPEMASK, static_cast<ULONG>(SS_BITMAP));
  HBITMAP shown = static_cast<HBITMAP>(LONGFROMMR(WinSendMsg(picture, SM_QUERYHANDLE, 0, 0)));
  auto image = pm_bitmap_image(shown);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 100);
  EXPECT_EQ(image->height, 275);
  EXPECT_EQ(image->pixels, page_bitmap().pixels);

  HWND empty = keep(bk_bitmap_new(8));
  bk_window_set_bitmap(empty, 4242);  // not in the resources
  // An id that is not found leaves the static without a handle; the call itself reports nothing
  // the test could check.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(empty, SM_QUERYHANDLE, 0, 0)), 0u);
}

// Works on decoded data only, with no window or queue, and so needs no fixture.
TEST(PageBitmap, HasSixteenColoursAtMost) {
  DecodedBitmap image = page_bitmap();
  ASSERT_EQ(image.pixels.size(), 100u * 275u);
  std::vector<BitmapPixel> colours(image.pixels);
  // std::unique removes only neighbouring duplicates, so the pixels have to be sorted before the
  // distinct colours can be counted.
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  EXPECT_LE(colours.size(), 16u);
  EXPECT_GE(colours.size(), 8u);  // a picture, not a fill
}

// Adds a temporary directory mapped as drive P:, so that tests can hand the toolkit OS/2 file
// names while writing the files with the standard library.
class BitmapFiles : public Toolkit {
 protected:
  void SetUp() override {
    Toolkit::SetUp();
    // An array and not a pointer to the literal, because mkdtemp writes the final name over the X
    // characters.
    char dir_template[] = "/tmp/pmsfx-toolkit-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    dir_ = dir_template;
    std::string error;
    ASSERT_TRUE(cp_map_drive('P', dir_.string(), error)) << error;
  }
  void TearDown() override {
    // The base class destroys the windows first; the directory with their bitmap files goes only
    // afterwards.
    Toolkit::TearDown();
    std::filesystem::remove_all(dir_);
  }
  // Writes `bytes` as P:\NAME and returns the OS/2 name.
  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // The stream is local, so it is flushed and closed when the function returns, before the
    // caller passes the name on to be read.
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return "P:\\" + name;
  }
  // The window keeps its bitmap handle in its own window words at offset 0; it is null until a
  // file has been accepted.
  static HBITMAP shown(HWND w) { return static_cast<HBITMAP>(WinQueryWindowULong(w, 0)); }

  std::filesystem::path dir_;
};

// "BM", 2 x 2, old header, 24 bits: top row red, green; bottom row blue, white.
std::vector<std::uint8_t> small_bm() {
  test::Bytes b;
  // The pixel data starts at 26: 14 bytes of file header and 12 of the old information header. The
  // file size field is left at 0 and the file must load all the same.
  b.str("BM").u32(0).u16(0).u16(0).u32(26);
  b.u32(12).u16(2).u16(2).u16(1).u16(24);
  // Pixels are stored as blue, green, red, and the bottom row comes first. Two pixels take 6
  // bytes, and the two zeros fill the scan line up to a multiple of 4.
  b.u8({0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0});  // bottom: blue, white
  b.u8({0, 0, 0xFF, 0, 0xFF, 0, 0, 0});        // top: red, green
  return b.v;
}

// "BA" whose first image is a 1 x 1 yellow picture in the newer format.
std::vector<std::uint8_t> small_ba() {
  test::Bytes b;
  b.str("BA").u32(40).u32(0).u16(0).u16(0);
  // The offset of 44 counts from the start of the whole file: 14 bytes of array header, 14 of file
  // header and 16 of information header. Counted from this "BM" it would be 30.
  b.str("BM").u32(0).u16(0).u16(0).u32(14 + 14 + 16);
  b.u32(16).u32(1).u32(1).u16(1).u16(24);
  b.u8({0x00, 0xFF, 0xFF, 0});
  return b.v;
}

TEST_F(BitmapFiles, WindowShowsTheFilesPicture) {
  HWND w = keep(bk_bitmapfile_new(3));
  EXPECT_EQ(shown(w), NULLHANDLE);
  EXPECT_EQ(bk_bitmapfile_set_bitmap(w, write("SMALL.BMP", small_bm()).c_str()), 1);
  auto image = pm_bitmap_image(shown(w));
  ASSERT_TRUE(image);
  // The image lists its rows from the top, so the two scan lines appear in the opposite order from
  // the file: red and green, then blue and white.
  EXPECT_EQ(image->pixels,
            (std::vector<BitmapPixel>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));

  // A second file replaces the picture; the first bitmap is deleted, not leaked.
  HBITMAP first = shown(w);
  EXPECT_EQ(bk_bitmapfile_set_bitmap(w, write("ARRAY.BMP", small_ba()).c_str()), 1);
  image = pm_bitmap_image(shown(w));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixels, (std::vector<BitmapPixel>{0xFFFFFF00}));
  EXPECT_FALSE(pm_bitmap_image(first));

  // Destroying the window deletes the bitmap it holds.
  HBITMAP last = shown(w);
  WinDestroyWindow(w);
  // The window is already gone, so TearDown must not find it in the list.
  windows_.clear();
  EXPECT_FALSE(pm_bitmap_image(last));
}

TEST_F(BitmapFiles, RefusedFilesLeaveThePictureAsItWas) {
  HWND w = keep(bk_bitmapfile_new(3));
  ASSERT_EQ(bk_bitmapfile_set_bitmap(w, write("GOOD.BMP", small_bm()).c_str()), 1);
  // Comparing handles is stricter than comparing pixels: a refused file must not even replace the
  // bitmap with an equal one.
  HBITMAP before = shown(w);

  std::vector<std::uint8_t> lower = small_bm();
  // The signature is checked with case, so "bm" is not a bitmap file.
  lower[0] = 'b';
  lower[1] = 'm';
  std::vector<std::uint8_t> cut = small_bm();
  cut.resize(cut.size() - 1);  // the top scan line is one byte short
  std::vector<std::uint8_t> headers_only = small_bm();
  // Twenty bytes hold the full file header of 14 but only 6 of the 12 bytes of the information
  // header.
  headers_only.resize(20);
  std::vector<std::uint8_t> far_bits = small_bm();
  // Bytes 10 to 13 hold the offset, lowest byte first, so 26 becomes 0x7F0000F0.
  far_bits[10] = 0xF0;  // pixel data beyond the end of the file
  far_bits[13] = 0x7F;

  for (const auto& [name, bytes] :
       std::vector<std::pair<std::string, std::vector<std::uint8_t>>>{{"LOWER.BMP", lower},
                                                                      {"CUT.BMP", cut},
                                                                      {"SHORT.BMP", headers_only},
                                                                      {"FAR.BMP", far_bits},
                                                                      {"EMPTY.BMP", {}}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(bk_bitmapfile_set_bitmap(w, write(name, bytes).c_str()), 0);
    EXPECT_EQ(shown(w), before);
  }
  // These two fail before any content is read: the first has no file on a mapped drive, the second
  // has no such drive.
  EXPECT_EQ(bk_bitmapfile_set_bitmap(w, "P:\\MISSING.BMP"), 0);
  EXPECT_EQ(bk_bitmapfile_set_bitmap(w, "Q:\\UNMAPPED.BMP"), 0);
  EXPECT_EQ(shown(w), before);
}

// ---------------------------------------------------------------------------------------
// A whole page, built through the toolkit and looked at through the agent.

TEST_F(Toolkit, PageWithNestedBoxesAndControlsCanBeInspectedAndUsed) {
  HWND frame = keep(bk_window_new(HWND_DESKTOP, "Sample Installer", FCF_TITLEBAR | FCF_SYSMENU));
  HWND main_row = bk_box_new(BOXHORZ, 0);
  HWND picture = bk_bitmap_new(10);
  bk_window_set_bitmap(picture, kResourceBitmapId);
  HWND column = bk_box_new(BOXVERT, 5);
  HWND heading = bk_text_new("Sample 1.0", 16);
  HWND text = bk_text_new("Welcome to the Sample installation.", 11);
  HWND entry = bk_entryfield_new("C:\\APPS\\SAMPLE", 12);
  HWND list = bk_listbox_new();
  HWND slider = bk_slider_new(13);
  bk_window_set_style(slider, 0x180, 0x180);
  HWND buttons = bk_groupbox_new(BOXHORZ, 8, "");
  HWND back = bk_button_new("~Back", 14);
  HWND next = bk_button_new("~Next", 15);

  bk_box_pack_start(buttons, back, 80, 24, 0, 0, 2);
  // The id, not the text, is what reaches the hook when this button is pressed, so it must be
  // unique among the buttons.
  bk_box_pack_start(buttons, next, 80, 24, 0, 0, 2);
  // In reading order: pack_start adds below what is there, pack_end above everything.
  bk_box_pack_start(column, text, 300, 40, 1, 0, 2);
  bk_box_pack_start(column, entry, 300, 22, 1, 0, 2);
  bk_box_pack_start(column, list, 300, 80, 1, 1, 2);
  bk_box_pack_start(column, buttons, 0, 0, 1, 0, 0);
  // Each pack_end goes above everything packed so far, so the slider, added after the heading,
  // ends up as the topmost item.
  bk_box_pack_end(column, heading, 300, 20, 1, 0, 2);
  bk_box_pack_end(column, slider, 300, 20, 1, 0, 2);
  bk_box_pack_start(main_row, picture, 100, 275, 0, 0, 0);
  bk_box_pack_start(main_row, column, 0, 0, 1, 1, 0);
  bk_box_pack_start(frame, main_row, 0, 0, 0, 0, 0);
  WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("Program files"));
  // Sizing the frame shows it and runs the layout over the whole tree, so it comes after all the
  // packing.
  ASSERT_TRUE(bk_window_set_pos_size(frame, 100, 100, 520, 330));

  // The agent sees the tree: each control visible, inside the frame, with its text.
  agent::WindowInfo tree = agent::describe(frame);
  EXPECT_EQ(tree.text, "Sample Installer");
  EXPECT_TRUE(tree.visible);
  for (HWND w : {picture, heading, text, entry, list, slider, back, next}) {
    agent::WindowInfo info = agent::describe(w, false);
    SCOPED_TRACE(info.class_name + " " + info.text);
    EXPECT_TRUE(info.visible);
    EXPECT_GT(info.rect.xRight, info.rect.xLeft);
    EXPECT_GT(info.rect.yTop, info.rect.yBottom);
    EXPECT_GE(info.rect.xLeft, tree.rect.xLeft);
    EXPECT_LE(info.rect.xRight, tree.rect.xRight);
    EXPECT_GE(info.rect.yBottom, tree.rect.yBottom);
    EXPECT_LE(info.rect.yTop, tree.rect.yTop);
  }
  // The class and id together pick out one control: both buttons are "#3" and differ by id, and
  // the picture shares "#5" with the two texts.
  EXPECT_EQ(agent::find_window(frame, "#3", USHORT{15}), next);
  EXPECT_EQ(agent::find_window(frame, "#6", USHORT{12}, std::string_view("C:\\APPS\\SAMPLE")),
            entry);
  EXPECT_EQ(agent::find_window(frame, "#7", USHORT{0}), list);
  EXPECT_EQ(agent::find_window(frame, "#38", USHORT{13}), slider);
  EXPECT_EQ(agent::find_window(frame, "#5", USHORT{10}), picture);
  // Reading order in the column, top to bottom.
  auto top_of = [](HWND w) { return agent::describe(w, false).rect.yTop; };
  // y grows upwards, so the control higher on the page has the greater yTop.
  EXPECT_GT(top_of(slider), top_of(heading));
  EXPECT_GT(top_of(heading), top_of(text));
  EXPECT_GT(top_of(text), top_of(entry));
  EXPECT_GT(top_of(entry), top_of(list));
  EXPECT_GT(top_of(list), top_of(next));
  // Left to right in the button row, and the picture left of the column.
  EXPECT_LT(agent::describe(back, false).rect.xLeft, agent::describe(next, false).rect.xLeft);
  EXPECT_LT(agent::describe(picture, false).rect.xRight, agent::describe(text, false).rect.xLeft);

  // A press reaches the hook as WM_COMMAND with the button's id; closing ends the loop.
  std::thread user([frame, next] {
    EXPECT_TRUE(agent::wait_idle(frame));
    EXPECT_TRUE(agent::press(next));
    // Waits until the press has been processed, so that the typing does not overlap with it.
    EXPECT_TRUE(agent::wait_idle(frame));
    EXPECT_TRUE(agent::type_text(agent::find_window(frame, "#6", USHORT{12}), "\\X"));
    EXPECT_TRUE(agent::wait_idle(frame));
    end_loop(frame);
  });
  bk_main_loop(hab_, recording_hook);
  user.join();
  // A search instead of hook_saw, because painting, typing and closing may bring other messages
  // whose order does not matter here.
  EXPECT_NE(std::find(record_.messages.begin(), record_.messages.end(),
                      std::pair<ULONG, std::uintptr_t>(WM_COMMAND, 15)),
            record_.messages.end());
  // The original path has no X, so one can only have come from the typing. Looking for the letter
  // alone leaves open where in the field it was inserted.
  EXPECT_NE(text_of(entry).find("X"), std::string::npos);
}

}  // namespace
}  // namespace pmsfx
