// The automation agent drives a small program on its own thread as a user would: it finds
// the frame, types into an entry field, picks a list item, presses a button, answers the
// message box the button brings up, and closes the window, which ends the program's loop.
#include "platform/pm/agent/agent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/pm/pm.h"

namespace agent = pmsfx::agent;

namespace {

constexpr USHORT kGo = 101;
constexpr USHORT kEntry = 102;
constexpr USHORT kList = 103;
constexpr USHORT kContainer = 104;

std::mutex g_m;
std::vector<ULONG> g_box_results;
std::vector<std::pair<USHORT, USHORT>> g_controls;  // (id, code) of WM_CONTROL
std::string g_entry_text_on_go;
std::atomic<PRECORDCORE> g_record{nullptr};  // the container's one record
PRECORDCORE g_entered = nullptr;             // the record CN_ENTER named

MRESULT EXPENTRY client_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == kGo) {
        char text[64];
        HWND frame = WinQueryWindow(hwnd, QW_PARENT);
        WinQueryWindowText(WinWindowFromID(hwnd, kEntry), sizeof text, text);
        ULONG r = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Install now?", "Demo", 0,
                                MB_YESNO | MB_INFORMATION | MB_SYSTEMMODAL | MB_MOVEABLE);
        std::lock_guard lock(g_m);
        g_entry_text_on_go = text;
        g_box_results.push_back(r);
        (void)frame;
      }
      return nullptr;
    case WM_CONTROL: {
      std::lock_guard lock(g_m);
      g_controls.emplace_back(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
      if (SHORT2FROMMP(mp1) == CN_ENTER)
        g_entered = static_cast<PNOTIFYRECORDENTER>(PVOIDFROMMP(mp2))->pRecord;
      return nullptr;
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// The program: one frame with an entry field, a list box and a push button owned by the
// frame, shown and sized; then its message loop until WM_QUIT.
void program(std::atomic<bool>* ended) {
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "DemoClient", client_proc, CS_SIZEREDRAW, 32);
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
  HWND client = 0;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "DemoClient", "Demo", 0, 0, 0, &client);
  WinCreateWindow(client, WC_ENTRYFIELD, "", WS_VISIBLE | ES_MARGIN | ES_AUTOSCROLL, 10, 100, 200,
                  24, frame, HWND_TOP, kEntry, nullptr, nullptr);
  HWND list = WinCreateWindow(client, WC_LISTBOX, nullptr, WS_VISIBLE, 10, 40, 200, 50, frame,
                              HWND_TOP, kList, nullptr, nullptr);
  for (const char* item : {"C:", "D:", "E:"})
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item));
  HWND cnr = WinCreateWindow(client, WC_CONTAINER, nullptr, WS_VISIBLE | 0x2C, 220, 40, 150, 80,
                             frame, HWND_TOP, kContainer, nullptr, nullptr);
  auto* rec = static_cast<PRECORDCORE>(
      PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCRECORD, MPFROMLONG(8), MPFROMSHORT(1))));
  static char name[] = "SUBDIR";
  rec->pszIcon = rec->pszName = rec->pszText = name;
  RECORDINSERT ri{sizeof ri, reinterpret_cast<PRECORDCORE>(CMA_END), nullptr, TRUE, CMA_TOP, 1};
  WinSendMsg(cnr, CM_INSERTRECORD, rec, &ri);
  g_record = rec;
  WinCreateWindow(client, WC_BUTTON, "Go", WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 24, frame,
                  HWND_TOP, kGo, nullptr, nullptr);
  WinSetWindowPos(frame, HWND_TOP, 100, 100, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
  QMSG q;
  while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
  WinDestroyWindow(frame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  *ended = true;
}

TEST(PmAgent, DrivesAFrameWithAButtonAndAMessageBoxEndToEnd) {
  {
    std::lock_guard lock(g_m);
    g_box_results.clear();
    g_controls.clear();
  }
  std::atomic<bool> ended{false};
  std::thread t(program, &ended);

  HWND frame = agent::wait_for_window([](const agent::WindowInfo& w) {
    return w.class_name == WC_FRAME && w.text == "Demo" && w.visible;
  });
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(agent::wait_idle(frame));
  EXPECT_EQ(agent::find_frame("Demo"), frame);

  agent::WindowInfo tree = agent::describe(frame);
  std::string dump = agent::format_tree(tree);
  EXPECT_NE(dump.find("#3 id=101 \"Go\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("#7 id=103"), std::string::npos) << dump;
  EXPECT_NE(dump.find("items=3 selected=none"), std::string::npos) << dump;

  HWND entry = agent::find_window(frame, WC_ENTRYFIELD, kEntry);
  HWND list = agent::find_window(frame, WC_LISTBOX, kList);
  HWND go = agent::find_window(frame, WC_BUTTON, kGo, "Go");
  ASSERT_NE(entry, 0u);
  ASSERT_NE(list, 0u);
  ASSERT_NE(go, 0u);

  EXPECT_TRUE(agent::type_text(entry, "C:\\APPS"));
  EXPECT_TRUE(agent::select_list_item(list, 1));
  EXPECT_FALSE(agent::select_list_item(list, 7));
  ASSERT_TRUE(agent::wait_idle(frame));
  EXPECT_NE(agent::describe(list, false).state.find("selected=1"), std::string::npos);
  {
    std::lock_guard lock(g_m);
    EXPECT_NE(
        std::find(g_controls.begin(), g_controls.end(), std::make_pair(kList, USHORT(LN_SELECT))),
        g_controls.end());
  }

  // Entering a directory record is a selection and the Enter key; CN_ENTER names it.
  HWND cnr = agent::find_window(frame, WC_CONTAINER, kContainer);
  EXPECT_TRUE(agent::enter_record(cnr, g_record));
  ASSERT_TRUE(agent::wait_idle(frame));
  EXPECT_NE(agent::describe(cnr, false).state.find("records=1"), std::string::npos);
  {
    std::lock_guard lock(g_m);
    EXPECT_EQ(g_entered, g_record.load());
  }

  // The button opens a question; the test answers it Yes through the box's own button.
  ASSERT_TRUE(agent::press(go));
  auto box = agent::wait_for_message_box();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->title, "Demo");
  // While the system-modal box is up, the rest of the program takes no input.
  EXPECT_FALSE(agent::press(go));
  ASSERT_TRUE(agent::answer_message_box(MBID_YES));
  ASSERT_TRUE(agent::wait_idle(frame));
  {
    std::lock_guard lock(g_m);
    ASSERT_EQ(g_box_results.size(), 1u);
    EXPECT_EQ(g_box_results[0], static_cast<ULONG>(MBID_YES));
    EXPECT_EQ(g_entry_text_on_go, "C:\\APPS");
  }

  // With queued answers, the next box is answered on its own thread as it opens.
  agent::queue_message_box_answers({MBID_NO});
  ASSERT_TRUE(agent::press(go));
  ASSERT_TRUE(agent::wait_idle(frame));
  agent::clear_message_box_answerer();
  {
    std::lock_guard lock(g_m);
    ASSERT_EQ(g_box_results.size(), 2u);
    EXPECT_EQ(g_box_results[1], static_cast<ULONG>(MBID_NO));
  }

  EXPECT_TRUE(agent::close_window(frame));
  t.join();
  EXPECT_TRUE(ended);
}

TEST(PmAgent, DumpGivesEveryWindowOneWholeLine) {
  // Texts of several lines (a page's paragraphs) and long ones (a licence in a multi-line
  // edit control) keep each window on a line of its own, its rectangle included.
  agent::WindowInfo frame{.class_name = WC_FRAME, .text = "Setup", .visible = true};
  frame.children.push_back({.class_name = WC_STATIC,
                            .id = 111,
                            .text = "First paragraph.\r\n\r\nSecond.",
                            .visible = true,
                            .enabled = true,
                            .rect = {10, 20, 30, 40}});
  frame.children.push_back({.class_name = WC_MLE,
                            .id = 201,
                            .text = std::string(3000, 'x'),
                            .visible = true,
                            .enabled = true,
                            .rect = {1, 2, 3, 4},
                            .state = "lines=1"});
  std::string dump = agent::format_tree(frame);
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 3) << dump;
  EXPECT_NE(dump.find("  #5 id=111 \"First paragraph.\\r\\n\\r\\nSecond.\" style=0x00000000 "
                      "visible (10,20)-(30,40)\n"),
            std::string::npos)
      << dump;
  EXPECT_NE(dump.find("  #10 id=201 \"" + std::string(160, 'x') +
                      "...\" style=0x00000000 visible (1,2)-(3,4) lines=1\n"),
            std::string::npos)
      << dump;
}

TEST(PmAgent, RefusesWindowsAUserCouldNotReach) {
  std::atomic<bool> ended{false};
  std::thread t(program, &ended);
  HWND frame = agent::wait_for_window(
      [](const agent::WindowInfo& w) { return w.text == "Demo" && w.visible; });
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(agent::wait_idle(frame));
  HWND go = agent::find_window(frame, WC_BUTTON, kGo);
  HWND entry = agent::find_window(frame, WC_ENTRYFIELD, kEntry);
  EXPECT_FALSE(agent::press(entry));        // not a button
  EXPECT_FALSE(agent::type_text(go, "x"));  // not an entry field
  WinPostMsg(frame, WM_USER + 99, nullptr, nullptr);
  EXPECT_FALSE(agent::press(0xDEADBEEF));
  EXPECT_TRUE(agent::close_window(frame));
  t.join();
}

}  // namespace
