// Windows, frames, routing and window operations on one thread, checked as message sequences.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/pm/core/window_internal.h"
#include "platform/pm/pm.h"
#include "pm_test_support.h"

using pmtest::Received;
using pmtest::recording;

namespace {

// Gives each test its own queue and an empty recording. Windows of the "Recorder" class log the
// messages they get in recording(), which is shared by all of them, so tests clear it when setup
// traffic must not count.
class PmCore : public ::testing::Test {
 protected:
  void SetUp() override {
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    ASSERT_NE(hmq_, 0u);
    pmtest::register_recorder();
    recording().clear();
  }
  // The queue goes before the anchor block it was created under.
  void TearDown() override {
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
  }
  // Dispatches everything queued (WM_PAINT included) without waiting.
  void drain() {
    QMSG q;
    while (WinPeekMsg(hab_, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab_, &q);
  }
  // Creates the frame with style 0, so it stays hidden until a test shows it. The flags are a
  // by-value parameter because WinCreateStdWindow wants an address.
  HWND std_window(ULONG flags, HWND* client, const char* title = "Test") {
    return WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Recorder", title, 0, 0, 0, client);
  }
  HAB hab_ = 0;
  HMQ hmq_ = 0;
};

// Standard classes come back in their numeric form, such as "#1" for a frame.
std::string class_name(HWND hwnd) {
  char buf[32];
  WinQueryClassName(hwnd, sizeof buf, buf);
  return buf;
}

TEST_F(PmCore, CreateSizeShowAndPaintArriveInOrder) {
  HWND w = WinCreateWindow(HWND_DESKTOP, "Recorder", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 7, nullptr,
                           nullptr);
  ASSERT_NE(w, 0u);
  // Leads to one WM_SIZE with the old size 0 x 0 in mp1 and 300 x 200 in mp2. The move itself
  // shows only in WinQueryWindowPos.
  EXPECT_TRUE(WinSetWindowPos(w, 0, 10, 20, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW));
  drain();
  // Sizing to the same size again tells nothing.
  WinSetWindowPos(w, 0, 0, 0, 300, 200, SWP_SIZE);
  drain();
  // The whole sequence: no WM_MOVE, no second WM_SIZE, one WM_PAINT after the show.
  const std::vector<pmtest::Step> expected = {
      {{w, WM_CREATE, 0, 0}},
      {{w, WM_SIZE, MAKEULONG(0, 0), MAKEULONG(300, 200)}},
      {{w, WM_SHOW, 1, 0}},
      {{w, WM_PAINT, 0, 0}},
  };
  EXPECT_TRUE(pmtest::is_sequence(recording().of(w), expected));
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(w, &swp));
  EXPECT_EQ(swp.x, 10);
  EXPECT_EQ(swp.y, 20);
  EXPECT_EQ(swp.cx, 300);
  EXPECT_EQ(swp.cy, 200);
  EXPECT_TRUE(WinIsWindowVisible(w));
}

TEST_F(PmCore, SizeMessageCarriesWidthAndHeightAsUnsignedHalves) {
  HWND w = WinCreateWindow(HWND_DESKTOP, "Recorder", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr,
                           nullptr);
  struct Case {
    // 40000 and 65535 don't fit a signed 16-bit value: 40000 would read back as -25536.
    // Neighbouring cases differ in size because an unchanged size sends no WM_SIZE.
    LONG cx, cy;
  } cases[] = {{1, 1}, {1024, 768}, {40000, 30000}, {65535, 2}};
  for (const Case& c : cases) {
    recording().clear();
    WinSetWindowPos(w, 0, 0, 0, c.cx, c.cy, SWP_SIZE);
    auto got = recording().of(w, {WM_SIZE});
    ASSERT_EQ(got.size(), 1u) << c.cx;
    // The width is in the low half and the height in the high half: 1024 x 768 gives 768 * 65536 +
    // 1024.
    EXPECT_EQ(got[0].mp2 & 0xFFFF, static_cast<ULONG>(c.cx));
    EXPECT_EQ(got[0].mp2 >> 16, static_cast<ULONG>(c.cy));
  }
}

TEST_F(PmCore, StandardWindowIsHiddenFrameWithClientAndFrameControls) {
  HWND client = 0;
  HWND frame = std_window(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX, &client);
  ASSERT_NE(frame, 0u);
  ASSERT_NE(client, 0u);
  EXPECT_FALSE(WinIsWindowVisible(frame));
  EXPECT_EQ(class_name(frame), "#1");
  EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
  EXPECT_EQ(WinQueryWindow(client, QW_PARENT), frame);
  EXPECT_EQ(WinQueryWindow(client, QW_OWNER), frame);
  EXPECT_EQ(class_name(WinWindowFromID(frame, FID_TITLEBAR)), "#9");
  EXPECT_NE(WinWindowFromID(frame, FID_SYSMENU), 0u);
  EXPECT_NE(WinWindowFromID(frame, FID_MINMAX), 0u);
  char title[32];
  WinQueryWindowText(WinWindowFromID(frame, FID_TITLEBAR), sizeof title, title);
  EXPECT_STREQ(title, "Test");

  recording().clear();
  // Of 400 x 300, the 4-pixel borders take 8 each way and the title bar 20 more of the height,
  // which leaves the client 392 x 272.
  WinSetWindowPos(frame, 0, 50, 60, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW);
  EXPECT_TRUE(WinIsWindowVisible(client));
  // The client fills the frame inside the sizing border and below the title bar: one
  // WM_SIZE and nothing else.
  EXPECT_TRUE(pmtest::is_sequence(recording().of(client),
                                  {{{client, WM_SIZE, MAKEULONG(0, 0), MAKEULONG(392, 272)}}}));
  SWP swp;
  WinQueryWindowPos(client, &swp);
  // Window coordinates start at the bottom left, so the title bar at the top doesn't shift the
  // client's origin; only the borders do.
  EXPECT_EQ(swp.x, WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER));
  EXPECT_EQ(swp.y, WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER));

  // Maximising sizes the client again; minimising gives it no area.
  recording().clear();
  // Maximised, only the title bar's 20 rows are taken from the 1024 x 768 screen, and the sizing
  // border costs the client nothing. The old size, 392 x 272, arrives in mp1.
  WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_ZORDER);
  EXPECT_TRUE(pmtest::is_sequence(recording().of(client), {{{client, WM_SIZE, MAKEULONG(392, 272),
                                                             MAKEULONG(1024, 768 - 20)}}}));
  WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MINIMIZE);
  RECTL r;
  WinQueryWindowRect(client, &r);
  EXPECT_EQ(r.xRight, 0);
}

TEST_F(PmCore, StandardWindowCreatedVisibleAndMaximizedFillsTheScreen) {
  HWND client = 0;
  ULONG flags = 0xC3B;  // title bar, system menu, sizing border, min/max, shell position, task list
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE | WS_MAXIMIZED, &flags, "Recorder",
                                  "README.TXT", 0, 0, 0, &client);
  ASSERT_NE(frame, 0u);
  EXPECT_TRUE(WinIsWindowVisible(client));
  EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED);
  SWP swp;
  WinQueryWindowPos(client, &swp);
  EXPECT_EQ(swp.cx, 1024);
  EXPECT_EQ(swp.cy, 768 - 20);
  // Creation may size the client more than once, so only the last WM_SIZE has to carry the final
  // 1024 x 748.
  auto sizes = recording().of(client, {WM_SIZE});
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().mp2, MAKEULONG(1024, 748));
}

TEST_F(PmCore, OwnerLoopsDoNotRecurseForever) {
  HWND a = WinCreateWindow(HWND_OBJECT, WC_FRAME, nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr,
                           nullptr);
  HWND b = WinCreateWindow(HWND_OBJECT, WC_FRAME, nullptr, 0, 0, 0, 0, 0, a, HWND_TOP, 2, nullptr,
                           nullptr);
  // Closes the loop: b was created with a as its owner, and now a is owned by b. A frame that
  // passes unhandled commands and keys to its owner without noticing this would recurse until the
  // stack ran out. Both sends must come back with null instead.
  WinSetOwner(a, b);
  EXPECT_EQ(WinSendMsg(a, WM_COMMAND, MPFROMSHORT(5), nullptr), nullptr);
  EXPECT_EQ(WinSendMsg(a, WM_CHAR, MPFROMSH2CH(KC_CHAR, 1, 0), MPFROM2SHORT('x', 0)), nullptr);
}

TEST_F(PmCore, ProgramMessagesToAFrameReachItsClient) {
  HWND client = 0;
  HWND frame = std_window(FCF_TITLEBAR, &client);
  // The 42 in answer to 21 comes from the client's procedure, so the frame must forward the
  // message and also carry the result back to the sender.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_USER + 50, MPFROMLONG(21), nullptr)), 42u);
  // The same route for a posted message, which reaches the frame only when the queue is drained.
  WinPostMsg(frame, WM_USER + 1, nullptr, nullptr);
  drain();
  EXPECT_EQ(recording().of(client, {WM_USER + 1}).size(), 1u);
}

TEST_F(PmCore, CloseEndsTheMessageLoop) {
  HWND client = 0;
  HWND frame = std_window(FCF_TITLEBAR | FCF_SYSMENU, &client);
  WinSetWindowPos(frame, 0, 0, 0, 200, 100, SWP_SIZE | SWP_SHOW);
  recording().clear();
  // The user chooses Close: the frame hands WM_CLOSE to the client, whose default
  // processing posts WM_QUIT.
  WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  QMSG q;
  int dispatched = 0;
  // WinGetMsg returns false for WM_QUIT but still fills q, which is why q.msg can be checked after
  // the loop.
  while (WinGetMsg(hab_, &q, 0, 0, 0)) {
    WinDispatchMsg(hab_, &q);
    // Stops the test if messages keep producing new ones and the loop never gets to WM_QUIT.
    ASSERT_LT(++dispatched, 100);
  }
  EXPECT_EQ(q.msg, static_cast<ULONG>(WM_QUIT));
  // All the client gets: its first paint, if the loop gets to it first, and WM_CLOSE once.
  EXPECT_TRUE(pmtest::is_sequence(recording().of(client),
                                  {{{client, WM_PAINT, 0, 0}, true}, {{client, WM_CLOSE, 0, 0}}}));
  EXPECT_TRUE(WinIsWindow(hab_, frame));  // closing is the program's business
}

TEST_F(PmCore, DestroyTellsTheWindowBeforeItsChildrenAndNeverReusesHandles) {
  HWND parent = WinCreateWindow(HWND_DESKTOP, "Recorder", "", 0, 0, 0, 10, 10, 0, HWND_TOP, 1,
                                nullptr, nullptr);
  HWND a =
      WinCreateWindow(parent, "Recorder", "", 0, 0, 0, 1, 1, 0, HWND_BOTTOM, 2, nullptr, nullptr);
  HWND b = WinCreateWindow(a, "Recorder", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 3, nullptr, nullptr);
  recording().clear();
  EXPECT_TRUE(WinDestroyWindow(parent));
  // From the top down: the parent hears of it first, then its child a, then a's child b. take()
  // isn't filtered by window, so any other recorded message would fail the comparison too.
  const std::vector<pmtest::Step> expected = {
      {{parent, WM_DESTROY, 0, 0}}, {{a, WM_DESTROY, 0, 0}}, {{b, WM_DESTROY, 0, 0}}};
  EXPECT_TRUE(pmtest::is_sequence(recording().take(), expected));
  for (HWND h : {parent, a, b}) EXPECT_FALSE(WinIsWindow(hab_, h));
  // A live recorder window answers this message with a value, so null shows that the dead handle's
  // procedure was not called.
  EXPECT_EQ(WinSendMsg(a, WM_USER + 50, MPFROMLONG(1), nullptr), nullptr);

  // Starts with the three dead handles. Each round destroys its window at once, which gives a
  // handle table the best chance to hand the same value out again; insert() reports a repeat
  // through its second member.
  std::set<HWND> seen{parent, a, b};
  for (int i = 0; i < 200; ++i) {
    HWND h = WinCreateWindow(HWND_OBJECT, "Recorder", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr,
                             nullptr);
    ASSERT_TRUE(seen.insert(h).second);
    WinDestroyWindow(h);
  }
}

TEST_F(PmCore, ChildrenOfTheObjectWindowAreNeverShown) {
  // Has WS_VISIBLE from the start and is shown again below, yet it stays invisible because
  // visibility depends on the ancestors as well.
  HWND w = WinCreateWindow(HWND_OBJECT, "Recorder", "", WS_VISIBLE, 0, 0, 2000, 1000, 0, HWND_TOP,
                           5, nullptr, nullptr);
  WinShowWindow(w, TRUE);
  EXPECT_FALSE(WinIsWindowVisible(w));
  drain();
  EXPECT_TRUE(recording().of(w, {WM_PAINT}).empty());
  HWND client = 0;
  HWND frame = std_window(0, &client);
  WinSetWindowPos(frame, 0, 0, 0, 100, 100, SWP_SIZE | SWP_SHOW);
  // Once under a visible client the window appears without another WinShowWindow, since its own
  // visible style was kept. It can also be found by its id among the client's children.
  EXPECT_TRUE(WinSetParent(w, client, FALSE));
  EXPECT_TRUE(WinIsWindowVisible(w));
  EXPECT_EQ(WinWindowFromID(client, 5), w);
}

TEST_F(PmCore, WindowWordsStyleBitsAndIds) {
  HWND w = WinCreateWindow(HWND_OBJECT, "Recorder", "", 0x80000001, 0, 0, 0, 0, 0, HWND_TOP,
                           0x12345, nullptr, nullptr);
  int box = 0;
  EXPECT_TRUE(WinSetWindowPtr(w, QWL_USER, &box));
  EXPECT_EQ(WinQueryWindowPtr(w, QWL_USER), &box);
  EXPECT_TRUE(WinSetWindowULong(w, 4, 0xCAFE));
  EXPECT_EQ(WinQueryWindowULong(w, 4), 0xCAFEu);
  // Offset 16 is the first byte past the window words, so a write there must be refused.
  EXPECT_FALSE(WinSetWindowULong(w, 16, 1));  // beyond the class's 16 bytes
  // Only the bits in the mask 0x7F are replaced: 0x80000001 loses its low 1, gains 4 and keeps the
  // top bit, which gives 0x80000004.
  EXPECT_TRUE(WinSetWindowBits(w, QWL_STYLE, 4, 0x7F));
  EXPECT_EQ(WinQueryWindowULong(w, QWL_STYLE), 0x80000004u);
  EXPECT_EQ(WinQueryWindowUShort(w, QWS_ID), 0x2345);  // ids keep their low 16 bits
  // A handle that names no window makes the call fail and leaves an error code for
  // WinGetLastError.
  EXPECT_FALSE(WinSetWindowPtr(0xDEAD, QWL_USER, &box));
  EXPECT_NE(ERRORIDERROR(WinGetLastError(hab_)), 0);
}

TEST_F(PmCore, PresentationParametersAreKeptAndInherited) {
  HWND parent =
      WinCreateWindow(HWND_OBJECT, "Recorder", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
  // Owned by its parent, as a dialog's controls are: it inherits through the owner.
  HWND child =
      WinCreateWindow(parent, "Recorder", "", 0, 0, 0, 0, 0, parent, HWND_TOP, 0, nullptr, nullptr);
  const char font[] = "9.WarpSans";
  // sizeof counts the terminating zero, so 11 bytes are stored for ten characters, and the query
  // below must return the same count.
  ASSERT_TRUE(WinSetPresParam(parent, PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font)));
  std::int32_t color = -3;
  ASSERT_TRUE(WinSetPresParam(child, PP_BACKGROUNDCOLORINDEX, 4, &color));
  char buf[32] = {};
  ULONG found = 0;
  // The child has no font of its own, so this answer is inherited; found reports which attribute
  // supplied it.
  EXPECT_EQ(WinQueryPresParam(child, PP_FONTNAMESIZE, 0, &found, sizeof buf, buf, 0), sizeof font);
  EXPECT_STREQ(buf, font);
  EXPECT_EQ(found, static_cast<ULONG>(PP_FONTNAMESIZE));
  // With QPF_NOINHERIT only the window's own parameters count, and a result of 0 means nothing was
  // found.
  EXPECT_EQ(WinQueryPresParam(child, PP_FONTNAMESIZE, 0, nullptr, sizeof buf, buf, QPF_NOINHERIT),
            0u);
  std::int32_t back = 0;
  EXPECT_EQ(WinQueryPresParam(child, PP_BACKGROUNDCOLORINDEX, 0, nullptr, 4, &back, 0), 4u);
  EXPECT_EQ(back, -3);
  // The one notice is for the child's own colour. Changing the parent's font doesn't notify a
  // child that inherits it.
  EXPECT_EQ(recording().of(child, {WM_PRESPARAMCHANGED}).size(), 1u);
  EXPECT_EQ(pmsfx::pm_font_name(child), "9.WarpSans");
}

TEST_F(PmCore, PresentationParametersComeFromTheOwnerBeforeTheParent) {
  HWND owner =
      WinCreateWindow(HWND_OBJECT, "Recorder", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
  HWND parent =
      WinCreateWindow(HWND_OBJECT, "Recorder", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
  HWND child =
      WinCreateWindow(parent, "Recorder", "", 0, 0, 0, 0, 0, owner, HWND_TOP, 0, nullptr, nullptr);
  // Different values, so the result also tells which window it came from: 15 would be the parent's
  // and 1 the owner's.
  std::int32_t grey = 15, blue = 1;
  ASSERT_TRUE(WinSetPresParam(parent, PP_FOREGROUNDCOLORINDEX, 4, &grey));
  std::int32_t found = 0;
  EXPECT_EQ(WinQueryPresParam(child, PP_FOREGROUNDCOLORINDEX, 0, nullptr, 4, &found, 0), 0u)
      << "the parent's colours do not reach a child that has an owner";
  ASSERT_TRUE(WinSetPresParam(owner, PP_FOREGROUNDCOLORINDEX, 4, &blue));
  EXPECT_EQ(WinQueryPresParam(child, PP_FOREGROUNDCOLORINDEX, 0, nullptr, 4, &found, 0), 4u);
  EXPECT_EQ(found, 1);
  // Nothing comes from the parent of a window without an owner either.
  HWND unowned =
      WinCreateWindow(parent, "Recorder", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
  EXPECT_EQ(WinQueryPresParam(unowned, PP_FOREGROUNDCOLORINDEX, 0, nullptr, 4, &found, 0), 0u);
  // An owner chain that loops ends the search instead of hanging it.
  WinSetOwner(owner, child);
  // The chain now runs from child to owner and back to child. No window in it sets a background
  // colour, so the search can't stop early on a match and has to detect the loop.
  EXPECT_EQ(WinQueryPresParam(child, PP_BACKGROUNDCOLORINDEX, 0, nullptr, 4, &found, 0), 0u);
}

TEST_F(PmCore, TextIsStoredAndQueriedThroughTheProcedure) {
  HWND client = 0;
  HWND frame = std_window(FCF_TITLEBAR, &client, "Old");
  EXPECT_TRUE(WinSetWindowText(frame, "New title"));
  char buf[6];
  // Six bytes hold five characters and the terminating zero. The returned count leaves the zero
  // out, while the length query still gives the full 9.
  EXPECT_EQ(WinQueryWindowText(frame, sizeof buf, buf), 5);
  EXPECT_STREQ(buf, "New t");
  EXPECT_EQ(WinQueryWindowTextLength(frame), 9);
  char title[32];
  // Setting the frame's text must also update its title bar, which is a separate window with text
  // of its own.
  WinQueryWindowText(WinWindowFromID(frame, FID_TITLEBAR), sizeof title, title);
  EXPECT_STREQ(title, "New title");
}

TEST_F(PmCore, EnumerationAndZOrder) {
  HWND parent =
      WinCreateWindow(HWND_OBJECT, "Recorder", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
  HWND a = WinCreateWindow(parent, "Recorder", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  HWND b = WinCreateWindow(parent, "Recorder", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 2, nullptr, nullptr);
  HWND c =
      WinCreateWindow(parent, "Recorder", "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 3, nullptr, nullptr);
  // Lists the children from the top of the z-order down; a null handle ends the enumeration.
  auto order = [&] {
    std::vector<HWND> out;
    HENUM e = WinBeginEnumWindows(parent);
    while (HWND h = WinGetNextWindow(e)) out.push_back(h);
    WinEndEnumWindows(e);
    return out;
  };
  // Creation order alone doesn't decide this: a goes on top, b on top of a, and c is put at the
  // bottom, which gives b, a, c.
  EXPECT_EQ(order(), (std::vector<HWND>{b, a, c}));
  // Only SWP_ZORDER is set, so the zero position and size are ignored.
  WinSetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
  EXPECT_EQ(order(), (std::vector<HWND>{c, b, a}));
  EXPECT_EQ(WinQueryWindow(parent, QW_TOP), c);
  EXPECT_EQ(WinQueryWindow(c, QW_NEXT), b);
}

TEST_F(PmCore, SystemValues) {
  // The sizes expected elsewhere in these tests, such as 392 x 272 and 1024 x 748, rest on these
  // values.
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 1024);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 768);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER), 4);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER), 4);
}

TEST_F(PmCore, StandardClassesAreNamedAsOs2NamesThem) {
  const char* names[] = {"#1", "#2", "#3", "#5", "#6", "#7", "#10", "#32", "#37", "#38"};
  for (const char* name : names) {
    HWND w = WinCreateWindow(HWND_OBJECT, name, "", WS_VISIBLE, 0, 0, 100, 30, 0, HWND_TOP, 9,
                             nullptr, nullptr);
    ASSERT_NE(w, 0u) << name;
    EXPECT_EQ(class_name(w), name);
    EXPECT_TRUE(WinDestroyWindow(w));
  }
}

// Commands and notifications of controls reach the frame's client, also through box windows
// (frame-class windows without a client) that the controls are owned by.
TEST_F(PmCore, ControlsNotifyTheClientThroughTheirFrame) {
  HWND client = 0;
  HWND frame = std_window(FCF_TITLEBAR | FCF_SYSMENU, &client);
  WinSetWindowPos(frame, 0, 0, 0, 300, 200, SWP_SIZE | SWP_SHOW);
  HWND push = WinCreateWindow(client, WC_BUTTON, "Next", WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 24,
                              frame, HWND_TOP, 401, nullptr, nullptr);
  HWND box = WinCreateWindow(client, WC_FRAME, nullptr, WS_VISIBLE, 0, 50, 200, 50, frame, HWND_TOP,
                             0, nullptr, nullptr);
  // Owned by the box, not by the frame, so its WM_CONTROL takes an extra step: from the box to the
  // frame and then to the client.
  HWND check = WinCreateWindow(box, WC_BUTTON, "Option", WS_VISIBLE | BS_AUTOCHECKBOX, 0, 0, 80, 20,
                               box, HWND_TOP, 402, nullptr, nullptr);
  drain();  // the client's first paint
  recording().clear();
  WinSendMsg(push, BM_CLICK, nullptr, nullptr);
  // The push button's WM_COMMAND is posted. Draining here records it before the check box is
  // clicked; otherwise the sent WM_CONTROL would come first.
  drain();
  WinSendMsg(check, BM_CLICK, nullptr, nullptr);
  drain();
  const std::vector<pmtest::Step> expected = {
      {{client, WM_COMMAND, 401, MAKEULONG(CMDSRC_PUSHBUTTON, FALSE)}},
      {{client, WM_CONTROL, MAKEULONG(402, BN_CLICKED), check}},
  };
  EXPECT_TRUE(pmtest::is_sequence(recording().of(client), expected));
  // BS_AUTOCHECKBOX toggles itself on a click, so it reads as checked although the client did
  // nothing about the notice.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(check, BM_QUERYCHECK, nullptr, nullptr)), 1u);
}

}  // namespace
