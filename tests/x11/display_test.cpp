// The live display against a private Xvfb: a PM frame shown on its own thread appears as an X
// window of its size, place and title with its rendering copied in, and X input driven by
// xdotool reaches the controls as PM input (clicks, double-clicks, typing, Enter and Escape in
// a message box); the window manager's close and resize reach the frame as WM_CLOSE and
// WM_SIZE.
#include "platform/pm/display/display.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/pm/agent/agent.h"
#include "platform/pm/controls/listbox_state.h"
#include "platform/pm/pm.h"
#include "xvfb.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pmsfx {
namespace {

using namespace std::chrono_literals;

// Two threads work here. The test thread drives xdotool and Xlib, while App's thread creates the
// frame and runs the message loop. Input takes the path X server, display, App's queue, control,
// and ends in client_proc, which stores what it hears in the one shared Recorder. DisplayTest
// keeps a server and an X connection per suite and a fresh App per test. Its SetUp clears the
// Recorder, starts the App, lets the display settle and only then asks for the frame's X window
// id, which the click, key and pixel helpers depend on.
constexpr USHORT kButton = 42, kEntry = 43, kList = 44, kContainer = 45, kCheck = 46, kCombo = 47;
// Handled in client_proc, so that the modal box runs on the PM thread and leaves the test thread
// free to type into it.
constexpr ULONG kAskBox = WM_USER + 1;

struct Event {
  ULONG msg = 0;
  USHORT id = 0;
  USHORT code = 0;
  ULONG value = 0;  // WM_SIZE: new cx | cy << 16; message box result; CN_ENTER: record
};

// What the client window heard, for the test thread to wait on.
struct Recorder {
  // Guards events, which the PM thread appends to while the test thread searches or clears it.
  std::mutex m;
  std::condition_variable cv;
  std::vector<Event> events;

  void add(const Event& e) {
    std::lock_guard lock(m);
    events.push_back(e);
    cv.notify_all();
  }
  // Searches everything recorded since the last clear, so an event that came before the call still
  // counts. A match is not consumed: a second wait for the same message finds the old one again
  // unless clear() is called in between. The predicate runs with m held and so must not use the
  // recorder itself. After 10 seconds without a match the result is false and *found is left as it
  // was.
  bool wait_for(const std::function<bool(const Event&)>& match, Event* found = nullptr) {
    std::unique_lock lock(m);
    return cv.wait_for(lock, 10s, [&] {
      for (const Event& e : events)
        if (match(e)) {
          if (found) *found = e;
          return true;
        }
      return false;
    });
  }
  void clear() {
    std::lock_guard lock(m);
    events.clear();
  }
};

// One instance outlives all tests of the process, which is why SetUp has to clear it.
Recorder& recorder() {
  static Recorder r;
  return r;
}

// Adds nothing to RECORDCORE, so the extra size asked of CM_ALLOCRECORD in App::run comes to 0.
struct Record {
  RECORDCORE core;
};
// Set while App::run fills the container; client_proc only compares it with the record in a
// notification and never follows it.
PRECORDCORE g_first_record = nullptr;

MRESULT EXPENTRY client_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_COMMAND:
      recorder().add({msg, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), 0});
      return nullptr;
    case WM_CONTROL: {
      ULONG value = 0;
      // mp2 is tested before it is read as a structure. The comparison gives 1 for the first
      // record and 0 for another one, and that number is what the test checks.
      if (SHORT2FROMMP(mp1) == CN_ENTER && mp2)
        value = static_cast<PNOTIFYRECORDENTER>(PVOIDFROMMP(mp2))->pRecord == g_first_record;
      recorder().add({msg, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), value});
      return nullptr;
    }
    case WM_CLOSE:
      recorder().add({msg, 0, 0, 0});
      return nullptr;  // the test decides when the window goes
    case WM_SIZE:
      // In WM_SIZE mp2 carries the new size, cx in the low and cy in the high 16 bits, and is
      // stored in that packed form.
      recorder().add({msg, 0, 0, LONGFROMMP(mp2)});
      return nullptr;
    case kAskBox: {
      // The call returns only when the box has been answered, so a recorded kAskBox event means
      // that the answer is known.
      ULONG answer = WinMessageBox(HWND_DESKTOP, hwnd, "Go on?", "Question Box", 0,
                                   MB_OKCANCEL | MB_QUERY | MB_MOVEABLE);
      recorder().add({msg, 0, 0, answer});
      return nullptr;
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// The program under test: a frame with a few controls, on a PM thread of its own.
class App {
 public:
  // Blocks until run() has built and shown the windows. Taking m_ to read ready_ also makes the
  // handles written on the PM thread visible to the caller.
  void start() {
    thread_ = std::thread([this] { run(); });
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return ready_; });
  }
  // The joinable check matters because TearDown also runs after a skipped SetUp, when no thread
  // was started. Otherwise WM_QUIT makes WinGetMsg return FALSE, and the join waits until run()
  // has destroyed its windows and queue.
  void stop() {
    if (!thread_.joinable()) return;
    WinPostQueueMsg(hmq_, WM_QUIT, nullptr, nullptr);
    thread_.join();
  }
  HWND frame = 0, client = 0, button = 0, entry = 0, list = 0, container = 0, check = 0, combo = 0;
  // Read once, when run() creates the frame, so a change has to come before start().
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;

 private:
  // Creates, serves and destroys everything on this one thread, because PM windows belong to the
  // message queue of the thread that made them.
  void run() {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "X11TestClient", client_proc, 0, 0);
    // The frame is created without WS_VISIBLE and stays hidden until WinSetWindowPos below gives
    // it its place, so the display first shows it complete.
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "X11TestClient", "Display Test", 0, 0, 0,
                               &client);
    // The client is both parent and owner: as parent it sets the origin of the coordinates, as
    // owner it receives the WM_COMMAND and WM_CONTROL messages that the tests wait for.
    auto make = [&](PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, USHORT id) {
      return WinCreateWindow(client, cls, text, WS_VISIBLE | style, x, y, cx, cy, client, HWND_TOP,
                             id, nullptr, nullptr);
    };
    button = make(WC_BUTTON, "Press", BS_PUSHBUTTON, 20, 20, 100, 30, kButton);
    entry = make(WC_ENTRYFIELD, "", ES_AUTOSCROLL | ES_MARGIN, 140, 20, 200, 24, kEntry);
    list = make(WC_LISTBOX, "", 0, 20, 70, 150, 100, kList);
    container = make(WC_CONTAINER, "", CCS_SINGLESEL | CCS_READONLY, 200, 70, 180, 100, kContainer);
    check = make(WC_BUTTON, "Check me", BS_AUTOCHECKBOX, 20, 200, 150, 24, kCheck);
    combo = make(WC_COMBOBOX, "", CBS_DROPDOWN, 200, 200, 150, 22, kCombo);
    for (const char* item : {"one", "two", "three"}) {
      WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item));
      WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item));
    }
    constexpr ULONG extra = sizeof(Record) - sizeof(RECORDCORE);
    // One call allocates both records, already chained through preccNextRecord; the loop below
    // follows that chain and CM_INSERTRECORD takes it whole.
    auto* first = static_cast<PRECORDCORE>(
        PVOIDFROMMR(WinSendMsg(container, CM_ALLOCRECORD, MPFROMLONG(extra), MPFROMSHORT(2))));
    g_first_record = first;
    const char* names[] = {"alpha", "beta"};
    int i = 0;
    // The loop stops at the end of the chain or after two names, so a failed allocation (null)
    // names nothing. The texts are string literals and therefore outlive the records that point to
    // them.
    for (PRECORDCORE r = first; r && i < 2; r = r->preccNextRecord, ++i)
      r->pszIcon = r->pszName = r->pszText = const_cast<char*>(names[i]);
    RECORDINSERT insert{
        sizeof(RECORDINSERT), reinterpret_cast<PRECORDCORE>(CMA_END), nullptr, TRUE, CMA_TOP, 2};
    WinSendMsg(container, CM_INSERTRECORD, MPFROMP(first), MPFROMP(&insert));
    WinSetWindowPos(frame, HWND_TOP, 100, 200, 400, 300,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    {
      // hmq_ and ready_ change under the lock that start() waits with, so the wake-up cannot be
      // missed and stop() finds a valid queue to post to.
      std::lock_guard lock(m_);
      hmq_ = hmq;
      ready_ = true;
    }
    cv_.notify_all();
    QMSG q;
    while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }

  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  bool ready_ = false;
  HMQ hmq_ = 0;
};

class DisplayTest : public ::testing::Test {
 protected:
  // Each step that fails leaves x_ null and its reason in why_, and SetUp then skips the tests.
  // The display and x_ are separate connections to the same server, so the tests look at the
  // windows as a foreign X client does.
  static void SetUpTestSuite() {
    xvfb_ = new test::Xvfb;
    if (!xvfb_->start(why_)) return;
    if (!pm_display_open_x11(why_, xvfb_->name().c_str())) return;
    x_ = XOpenDisplay(xvfb_->name().c_str());
    if (!x_) why_ = "cannot connect to " + xvfb_->name();
  }
  // Both connections are closed before the server object is deleted. The derived fixtures run this
  // pair of functions again for their own suites, so x_ must go back to null: a stale pointer
  // would hide a failed second start from SetUp.
  static void TearDownTestSuite() {
    pm_display_close();
    if (x_) XCloseDisplay(x_);
    x_ = nullptr;
    delete xvfb_;
    xvfb_ = nullptr;
  }

  void SetUp() override {
    if (!x_) GTEST_SKIP() << "no X server for the display tests: " << why_;
    recorder().clear();
    // The flags must be copied before start(), since the frame is created from them on the other
    // thread.
    app_.flags = frame_flags_;
    app_.start();
    ASSERT_TRUE(pm_display_wait_settled());
    xid_ = pm_display_x_window(app_.frame);
    ASSERT_NE(xid_, 0u);
  }
  void TearDown() override { app_.stop(); }

  // X coordinates, in the frame's X window, of a point of `hwnd` (PM coordinates).
  std::string at(HWND hwnd, LONG x, LONG y) {
    POINTL p{x, y};
    WinMapWindowPoints(hwnd, app_.frame, &p, 1);
    SWP swp{};
    WinQueryWindowPos(app_.frame, &swp);
    return std::to_string(p.x) + " " + std::to_string(swp.cy - 1 - p.y);
  }
  std::string window() const { return std::to_string(xid_); }
  // With times = 2 the presses come 60 ms apart, close enough to be taken as a double-click.
  void click(HWND hwnd, LONG x, LONG y, int times = 1) {
    xvfb_->xdotool("mousemove --window " + window() + " " + at(hwnd, x, y) + " click --repeat " +
                   std::to_string(times) + " --delay 60 1");
  }
  // Spaces separate keystrokes and a plus sign joins a chord, as in "ctrl+a ctrl+c". An xid of 0
  // stands for the frame's window; the message box test passes the box's own.
  void keys(const std::string& names, unsigned long xid = 0) {
    xvfb_->xdotool("key --window " + std::to_string(xid ? xid : xid_) + " " + names);
  }

  // Reads one pixel back from the server and masks it to its 24 colour bits. A failed read gives
  // ~0, which no masked value can equal.
  unsigned long pixel(int x, int y) {
    XImage* image = XGetImage(x_, xid_, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0ul;
    unsigned long value = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return value;
  }

  static test::Xvfb* xvfb_;
  static Display* x_;
  static std::string why_;
  App app_;
  // A derived fixture changes this in its constructor, which runs before SetUp hands it to the
  // App.
  ULONG frame_flags_ = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  unsigned long xid_ = 0;
};

test::Xvfb* DisplayTest::xvfb_ = nullptr;
Display* DisplayTest::x_ = nullptr;
std::string DisplayTest::why_;

TEST_F(DisplayTest, FrameIsAnXWindowOfItsSizePlaceAndTitleWithItsPicture) {
  Window root, child;
  int x, y, root_x, root_y;
  unsigned w, h, border, depth;
  ASSERT_TRUE(XGetGeometry(x_, xid_, &root, &x, &y, &w, &h, &border, &depth));
  EXPECT_EQ(w, 400u);
  EXPECT_EQ(h, 300u);
  // XGetGeometry reports a position relative to the parent window, so the origin is translated to
  // the root to get the place on the screen.
  XTranslateCoordinates(x_, xid_, root, 0, 0, &root_x, &root_y, &child);
  EXPECT_EQ(root_x, 100);
  // The screen is 768 high: 768 - 200 - 300 puts the top edge at 268.
  EXPECT_EQ(root_y, 768 - 200 - 300);  // PM's y is the lower edge, counted upwards
  char* name = nullptr;
  ASSERT_TRUE(XFetchName(x_, xid_, &name));
  EXPECT_STREQ(name, "Display Test");
  XFree(name);
  // The client's pale grey, and the title bar's own colour above it.
  EXPECT_EQ(pixel(390, 290), 0xCCCCCCul);
  EXPECT_NE(pixel(200, 10), 0xCCCCCCul);
}

TEST_F(DisplayTest, ClickOnPushButtonReachesTheClientAsWmCommand) {
  click(app_.button, 50, 15);
  Event e;
  ASSERT_TRUE(recorder().wait_for([](const Event& e) { return e.msg == WM_COMMAND; }, &e));
  EXPECT_EQ(e.id, kButton);
  EXPECT_EQ(e.code, CMDSRC_PUSHBUTTON);
}

TEST_F(DisplayTest, ClickOnCheckBoxChecksIt) {
  click(app_.check, 10, 12);
  ASSERT_TRUE(recorder().wait_for([](const Event& e) {
    return e.msg == WM_CONTROL && e.id == kCheck && e.code == BN_CLICKED;
  }));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(app_.check, BM_QUERYCHECK, 0, 0)), 1);
}

TEST_F(DisplayTest, TypingEditsTheEntryFieldUnderTheFocus) {
  // The click gives the field the focus. After that "abcd" loses its d to BackSpace, Home goes to
  // the front, and X lands there: "Xabc".
  click(app_.entry, 100, 12);
  xvfb_->xdotool("type --window " + window() + " --delay 20 'abcd'");
  keys("BackSpace Home");
  xvfb_->xdotool("type --window " + window() + " 'X'");
  // The waits follow the way of the input: first the display must have passed the keys on, then
  // the field's thread must have worked them off. Reading the text earlier could catch it half
  // typed.
  ASSERT_TRUE(pm_display_wait_settled());
  agent::wait_idle(app_.entry);
  char text[64] = {};
  WinQueryWindowText(app_.entry, sizeof text, text);
  EXPECT_STREQ(text, "Xabc");
}

TEST_F(DisplayTest, ClickSelectsTheListItemUnderThePointer) {
  click(app_.list, 30, 100 - 8);  // the first item, just below the top border
  ASSERT_TRUE(recorder().wait_for(
      [](const Event& e) { return e.msg == WM_CONTROL && e.id == kList && e.code == LN_SELECT; }));
  // The cast to SHORT keeps LIT_NONE recognisable as -1 should nothing be selected.
  EXPECT_EQ(static_cast<SHORT>(
                SHORT1FROMMR(WinSendMsg(app_.list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0))),
            0);
}

TEST_F(DisplayTest, DoubleClickEntersTheContainerRecord) {
  click(app_.container, 40, 100 - 10, 2);
  Event e;
  ASSERT_TRUE(recorder().wait_for(
      [](const Event& e) {
        return e.msg == WM_CONTROL && e.id == kContainer && e.code == CN_ENTER;
      },
      &e));
  EXPECT_EQ(e.value, 1u) << "CN_ENTER names the first record";
}

struct BoxKey {
  const char* key;
  ULONG answer;
};

class MessageBoxKeyTest : public DisplayTest, public ::testing::WithParamInterface<BoxKey> {};

TEST_P(MessageBoxKeyTest, KeyAnswersTheBoxAsTheDialogManagerDoes) {
  // Posted and not sent, because a send would not return before the box is answered, and the keys
  // that answer it come from this same thread.
  WinPostMsg(app_.client, kAskBox, nullptr, nullptr);
  std::optional<agent::MessageBoxInfo> box = agent::wait_for_message_box();
  ASSERT_TRUE(box);
  ASSERT_TRUE(pm_display_wait_settled());
  unsigned long box_xid = pm_display_x_window(box->hwnd);
  ASSERT_NE(box_xid, 0u);
  char* name = nullptr;
  ASSERT_TRUE(XFetchName(x_, box_xid, &name));
  EXPECT_STREQ(name, "Question Box");
  XFree(name);
  std::istringstream names(GetParam().key);  // one key a call, as a person types them
  // "Tab space" becomes two separate calls. The keys go to the box's own X window, not to the
  // frame's.
  for (std::string name; names >> name;) keys(name, box_xid);

  Event e;
  ASSERT_TRUE(recorder().wait_for([](const Event& e) { return e.msg == kAskBox; }, &e));
  EXPECT_EQ(e.value, GetParam().answer);
  ASSERT_TRUE(pm_display_wait_settled());
  EXPECT_EQ(pm_display_x_window(box->hwnd), 0u) << "the box's X window is gone with it";
}

// Enter presses the default button, Escape cancels, and Tab moves the focus to the next
// button, which the space bar then presses.
INSTANTIATE_TEST_SUITE_P(EnterEscapeTab, MessageBoxKeyTest,
                         ::testing::Values(BoxKey{"Return", MBID_OK}, BoxKey{"Escape", MBID_CANCEL},
                                           BoxKey{"Tab space", MBID_CANCEL}));

TEST_F(DisplayTest, WheelScrollsTheListUnderThePointer) {
  // With the three items from App::run the list holds 23, more than its 100 pixels can show, so
  // there is something to scroll.
  for (int i = 0; i < 20; ++i)
    WinSendMsg(app_.list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("more"));
  // X reports a turn of the wheel downwards as a click of button 5.
  xvfb_->xdotool("mousemove --window " + window() + " " + at(app_.list, 30, 50) + " click 5");
  ASSERT_TRUE(pm_display_wait_settled());
  ASSERT_TRUE(agent::wait_idle(app_.list));
  EXPECT_GT(static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(app_.list, LM_QUERYTOPINDEX, 0, 0))), 0);
}

TEST_F(DisplayTest, DraggingTheTitleBarMovesTheFrame) {
  SWP before{};
  WinQueryWindowPos(app_.frame, &before);
  HWND title = WinWindowFromID(app_.frame, FID_TITLEBAR);
  // With --sync xdotool waits until the pointer has really moved, so the button is not released
  // before the drag has taken place.
  xvfb_->xdotool("mousemove --window " + window() + " " + at(title, 100, 10) +
                 " mousedown 1 mousemove_relative --sync 40 30 mouseup 1");
  ASSERT_TRUE(pm_display_wait_settled());
  ASSERT_TRUE(agent::wait_idle(app_.frame));
  SWP after{};
  WinQueryWindowPos(app_.frame, &after);
  EXPECT_EQ(after.x, before.x + 40);
  EXPECT_EQ(after.y, before.y - 30) << "30 pixels down on the screen";
  EXPECT_EQ(after.cx, before.cx);
}

TEST_F(DisplayTest, WindowManagerCloseReachesTheFrameAsWmClose) {
  // Builds the message a window manager sends for its close button: type WM_PROTOCOLS, with
  // WM_DELETE_WINDOW as the first data item.
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = xid_;
  ev.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // here the display.
  XSendEvent(x_, xid_, False, NoEventMask, &ev);
  // The wait below makes no Xlib call, so without the flush the request could stay in the output
  // buffer.
  XFlush(x_);
  EXPECT_TRUE(recorder().wait_for([](const Event& e) { return e.msg == WM_CLOSE; }));
}

TEST_F(DisplayTest, ResizeFromTheWindowSystemFlowsAsWmSize) {
  // Creating and placing the frame can already have recorded sizes; they are dropped here.
  recorder().clear();
  XResizeWindow(x_, xid_, 500, 350);
  XFlush(x_);
  // The client is the frame less its 3-pixel dialog border and the 20-pixel title bar.
  const ULONG expected = MAKEULONG(500 - 6, 350 - 6 - 20);
  ASSERT_TRUE(
      recorder().wait_for([&](const Event& e) { return e.msg == WM_SIZE && e.value == expected; }));
  SWP swp{};
  WinQueryWindowPos(app_.frame, &swp);
  EXPECT_EQ(swp.cx, 500);
  EXPECT_EQ(swp.cy, 350);
  // PM places a window by its lower edge, so growing from 300 to 350 downwards takes y from 200 to
  // 150, and 150 + 350 is still 500.
  EXPECT_EQ(swp.y + swp.cy, 200 + 300) << "the top edge stays where it was on the screen";
}

TEST_F(DisplayTest, ComboDropsItsListAsAPopUpThatEscapeCloses) {
  click(app_.combo, 150 - 8, 22 - 10);  // the drop-down button
  ASSERT_TRUE(pm_display_wait_settled());
  // While it is dropped the list is a child of the desktop and is found there by its id; once
  // closed it has the combo as its parent again, which is checked further down.
  HWND list = WinWindowFromID(HWND_DESKTOP, CBID_LIST);
  ASSERT_NE(list, NULLHANDLE) << agent::dump_windows();
  unsigned long popup = pm_display_x_window(list);
  ASSERT_NE(popup, 0u) << "the dropped list is a window of its own, over the page";
  XWindowAttributes attrs{};
  XGetWindowAttributes(x_, popup, &attrs);
  EXPECT_TRUE(attrs.override_redirect);
  const LONG item = controls::listbox_item_height(list, *controls::listbox_state(list));
  EXPECT_EQ(attrs.height, 3 * item + 4) << "three items and the border";
  // The keys go to the frame's X window although the popup lies over it. The first Down selects
  // "one" and the second "two", and Escape closes the list without undoing the choice.
  keys("Down Down");
  keys("Escape");
  ASSERT_TRUE(pm_display_wait_settled());
  ASSERT_TRUE(agent::wait_idle(app_.combo));
  // The combo closes its list on its own thread; the display takes the popup down after that.
  ASSERT_TRUE(pm_display_wait_settled());
  EXPECT_EQ(pm_display_x_window(list), 0u);
  EXPECT_EQ(WinQueryWindow(list, QW_PARENT), app_.combo);
  char text[32] = {};
  WinQueryWindowText(app_.combo, sizeof text, text);
  EXPECT_STREQ(text, "two");
  click(app_.combo, 40, 11);  // the entry part: typing goes there
  xvfb_->xdotool("type --window " + window() + " --delay 20 'x'");
  ASSERT_TRUE(pm_display_wait_settled());
  ASSERT_TRUE(agent::wait_idle(app_.combo));
  WinQueryWindowText(app_.combo, sizeof text, text);
  EXPECT_STREQ(text, "twox");
}

// What X's CLIPBOARD holds, asked as any other X program would.
std::string x_clipboard(Display* x) {
  Window me = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(x, "CLIPBOARD", False), utf8 = XInternAtom(x, "UTF8_STRING", False),
       into = XInternAtom(x, "TEST_PASTE", False);
  XConvertSelection(x, clipboard, utf8, into, me, CurrentTime);
  XFlush(x);
  std::string text = "(no answer)";
  for (int i = 0; i < 200; ++i) {
    XEvent ev;
    if (XCheckTypedWindowEvent(x, me, SelectionNotify, &ev)) {
      text = "(refused)";
      if (ev.xselection.property != None) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        // Passing True deletes the property once it has been read. The limit of 4096 counts 32-bit
        // units, so up to 16 KB arrive in one go.
        XGetWindowProperty(x, me, into, 0, 4096, True, AnyPropertyType, &type, &format, &count,
                           &after, &data);
        text = data ? std::string(reinterpret_cast<char*>(data), count) : "";
        if (data) XFree(data);
      }
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  XDestroyWindow(x, me);
  return text;
}

// Another X program owning CLIPBOARD with `text`, answering requests until it is destroyed.
class ClipboardOwner {
 public:
  // Opens a connection of its own, so that the display sees a different client. XSync returns only
  // when the server has handled the change of owner, and the thread starts last, after this
  // thread's final use of x_ until the destructor.
  ClipboardOwner(const std::string& display, std::string text) : text_(std::move(text)) {
    x_ = XOpenDisplay(display.c_str());
    me_ = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(x_, XInternAtom(x_, "CLIPBOARD", False), me_, CurrentTime);
    XSync(x_, False);
    thread_ = std::thread([this] { serve(); });
  }
  // The thread is joined before the window and connection go, since serve() uses both until it
  // sees stop_.
  ~ClipboardOwner() {
    stop_ = true;
    thread_.join();
    XDestroyWindow(x_, me_);
    XCloseDisplay(x_);
  }

 private:
  void serve() {
    Atom utf8 = XInternAtom(x_, "UTF8_STRING", False);
    // Polls every 5 ms instead of blocking for an event, so that stop_ is noticed even when no
    // request comes.
    while (!stop_) {
      XEvent ev;
      if (!XCheckTypedWindowEvent(x_, me_, SelectionRequest, &ev)) {
        std::this_thread::sleep_for(5ms);
        continue;
      }
      XSelectionRequestEvent& r = ev.xselectionrequest;
      // The property has to be written before the reply is sent, because the requestor reads it as
      // soon as SelectionNotify arrives.
      XChangeProperty(x_, r.requestor, r.property, utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text_.data()),
                      static_cast<int>(text_.size()));
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = r.requestor;
      reply.xselection.selection = r.selection;
      reply.xselection.target = r.target;
      reply.xselection.property = r.property;
      reply.xselection.time = r.time;
      XSendEvent(x_, r.requestor, False, NoEventMask, &reply);
      XFlush(x_);
    }
  }
  Display* x_ = nullptr;
  Window me_ = 0;
  std::string text_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::string text_of(HWND hwnd) {
  char text[128] = {};
  WinQueryWindowText(hwnd, sizeof text, text);
  return text;
}

TEST_F(DisplayTest, EntryFieldsCopyToAndPasteFromTheX11Clipboard) {
  click(app_.entry, 100, 12);
  xvfb_->xdotool("type --window " + window() + " --delay 20 'C:\\APPS'");
  keys("ctrl+a ctrl+c");
  ASSERT_TRUE(pm_display_wait_settled());
  ASSERT_TRUE(agent::wait_idle(app_.entry));
  EXPECT_EQ(x_clipboard(x_), "C:\\APPS") << "Ctrl+A selected, Ctrl+C copied, no letters typed";
  EXPECT_EQ(text_of(app_.entry), "C:\\APPS");
  {
    // Takes CLIPBOARD away from the display, which has owned it since the Ctrl+C above.
    ClipboardOwner other(xvfb_->name(), "D:\\Caf\xC3\xA9");  // UTF-8 from another program
    // End removes the selection that Ctrl+A left, so the paste is appended and does not replace
    // the text.
    keys("End ctrl+v");
    // The paste needs an answer from another client and so finishes some time after the key. The
    // loop ends when the text is longer than the 7 characters of "C:\APPS", or after 100 tries.
    for (int i = 0; i < 100 && text_of(app_.entry).size() <= 7; ++i) {
      std::this_thread::sleep_for(20ms);
      agent::wait_idle(app_.entry);
    }
    EXPECT_EQ(text_of(app_.entry), "C:\\APPSD:\\Caf\x82") << "pasted in code page 850";
  }
}

TEST_F(DisplayTest, TabMovesTheFocusAndAltLetterPressesTheButton) {
  // The tilde makes P the button's mnemonic. The entry field has the focus when Alt+P comes, so
  // the test also shows that the key is not taken as text.
  WinSetWindowText(app_.button, "~Press");
  click(app_.entry, 100, 12);
  keys("alt+p");
  Event e;
  ASSERT_TRUE(recorder().wait_for([](const Event& e) { return e.msg == WM_COMMAND; }, &e));
  EXPECT_EQ(e.id, kButton);
  EXPECT_EQ(text_of(app_.entry), "") << "Alt+P typed nothing";
  keys("Tab");
  ASSERT_TRUE(pm_display_wait_settled());
  ASSERT_TRUE(agent::wait_idle(app_.frame));
  EXPECT_NE(WinQueryFocus(HWND_DESKTOP), app_.entry);
  keys("shift+Tab");
  ASSERT_TRUE(pm_display_wait_settled());
  ASSERT_TRUE(agent::wait_idle(app_.frame));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), app_.entry);
}

// A frame with the text viewer's controls (0xC3B: title bar, system menu, sizing border,
// min/max buttons, shell position, task list), which draws its own title bar: its buttons
// and keys minimise, restore, maximise and close it.
class ViewerFrameTest : public DisplayTest {
 protected:
  ViewerFrameTest() { frame_flags_ = 0xC3B; }
  ULONG style() { return WinQueryWindowULong(app_.frame, QWL_STYLE); }
  // A failed ASSERT here leaves only this helper; the calling test carries on and is still
  // reported as failed.
  void settle() {
    ASSERT_TRUE(pm_display_wait_settled());
    ASSERT_TRUE(agent::wait_idle(app_.frame));
  }
  HWND minmax() { return WinWindowFromID(app_.frame, FID_MINMAX); }
};

TEST_F(ViewerFrameTest, MinMaxButtonsAndTheIconMinimiseRestoreAndMaximise) {
  ASSERT_NE(minmax(), NULLHANDLE);
  click(minmax(), 10, 10);  // the left square: minimise
  settle();
  EXPECT_TRUE(style() & WS_MINIMIZED);
  // at() reads the frame's height anew on each call, so the point is right for the minimised
  // window too.
  click(app_.frame, 20, 20, 2);  // a double click on the icon restores
  settle();
  EXPECT_FALSE(style() & (WS_MINIMIZED | WS_MAXIMIZED));
  SWP restored{};
  WinQueryWindowPos(app_.frame, &restored);
  EXPECT_EQ(restored.cx, 400);
  EXPECT_EQ(restored.cy, 300);
  click(minmax(), 30, 10);  // the right square: maximise, then restore
  settle();
  EXPECT_TRUE(style() & WS_MAXIMIZED);
  // The same spot of the control now restores. Its place is mapped again, because maximising has
  // moved it within the frame.
  click(minmax(), 30, 10);
  settle();
  EXPECT_FALSE(style() & WS_MAXIMIZED);
}

TEST_F(ViewerFrameTest, SystemMenuDoubleClickAndAltF4Close) {
  click(WinWindowFromID(app_.frame, FID_SYSMENU), 10, 10, 2);
  EXPECT_TRUE(recorder().wait_for([](const Event& e) { return e.msg == WM_CLOSE; }));
  // Without this the wait for Alt+F4 would be met by the WM_CLOSE of the double-click. client_proc
  // does nothing but record that message, so the frame is still there for the next keys.
  recorder().clear();
  keys("alt+F4");
  EXPECT_TRUE(recorder().wait_for([](const Event& e) { return e.msg == WM_CLOSE; }));
  keys("alt+F9");
  settle();
  EXPECT_TRUE(style() & WS_MINIMIZED);
  keys("alt+F5");
  settle();
  EXPECT_FALSE(style() & WS_MINIMIZED);
}

}  // namespace
}  // namespace pmsfx
