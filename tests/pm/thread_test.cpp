// Messages between threads: sends that block until the window's thread handles them, sends
// both ways at once, and sends handled inside a message box's modal loop.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/pm/agent/agent.h"
#include "platform/pm/pm.h"
#include "pm_test_support.h"

namespace {

constexpr ULONG kAsk = WM_USER + 10;        // mp1 + 1, and which thread answered
constexpr ULONG kRelay = WM_USER + 11;      // send kAsk to the window in mp1, answer + 100
constexpr ULONG kShowBox = WM_USER + 12;    // show a Yes/No box, keep its answer
constexpr ULONG kCrossOver = WM_USER + 13;  // send kAsk to the window in mp1, keep the answer

std::atomic<ULONG> g_box_result{0};
std::atomic<ULONG> g_crossover_a{0};
std::atomic<ULONG> g_crossover_b{0};
std::mutex g_threads_m;
std::vector<std::thread::id> g_answered_on;

MRESULT EXPENTRY worker_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case kAsk: {
      std::lock_guard lock(g_threads_m);
      g_answered_on.push_back(std::this_thread::get_id());
      return MRFROMLONG(LONGFROMMP(mp1) + 1);
    }
    case kRelay:
      return MRFROMLONG(LONGFROMMR(WinSendMsg(HWNDFROMMP(mp1), kAsk, mp2, nullptr)) + 100);
    case kShowBox:
      g_box_result = WinMessageBox(HWND_DESKTOP, hwnd, "Do you wish to delete the files?", "Setup",
                                   0, MB_YESNO | MB_INFORMATION | MB_SYSTEMMODAL);
      return nullptr;
    case kCrossOver: {
      ULONG r = LONGFROMMR(WinSendMsg(HWNDFROMMP(mp1), kAsk, mp2, nullptr));
      (LONGFROMMP(mp2) == 1 ? g_crossover_a : g_crossover_b) = r;
      return nullptr;
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

HWND make_worker() {
  WinRegisterClass(0, "Worker", worker_proc, 0, 0);
  return WinCreateWindow(HWND_OBJECT, "Worker", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr,
                         nullptr);
}

struct Program {
  std::atomic<HWND> window{0};
  std::thread::id thread;
  pmtest::ProgramThread run{[this] {
    window = make_worker();
    thread = std::this_thread::get_id();
  }};
};

TEST(PmThreads, SendToAnotherThreadsWindowRunsThereAndReturnsTheResult) {
  Program program;
  {
    std::lock_guard lock(g_threads_m);
    g_answered_on.clear();
  }
  // The test thread has no queue of its own; it can still send.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(program.window, kAsk, MPFROMLONG(41), nullptr)), 42u);
  std::lock_guard lock(g_threads_m);
  ASSERT_EQ(g_answered_on.size(), 1u);
  EXPECT_EQ(g_answered_on[0], program.thread);
}

TEST(PmThreads, NestedSendsBetweenTwoThreadsComeBack) {
  Program a, b;
  // a's procedure sends to b's window, which sends back to a while a waits.
  WinRegisterClass(0, "Worker", worker_proc, 0, 0);
  ULONG r = LONGFROMMR(WinSendMsg(a.window, kRelay, MPFROMHWND(b.window), MPFROMLONG(1)));
  EXPECT_EQ(r, 102u);
  r = LONGFROMMR(WinSendMsg(b.window, kRelay, MPFROMHWND(a.window), MPFROMLONG(5)));
  EXPECT_EQ(r, 106u);
}

TEST(PmThreads, TwoThreadsSendingToEachOtherAtOnceDoNotDeadlock) {
  for (int round = 0; round < 20; ++round) {
    Program a, b;
    g_crossover_a = 0;
    g_crossover_b = 0;
    WinPostMsg(a.window, kCrossOver, MPFROMHWND(b.window), MPFROMLONG(1));
    WinPostMsg(b.window, kCrossOver, MPFROMHWND(a.window), MPFROMLONG(2));
    ASSERT_TRUE(pmsfx::agent::wait_all_idle());
    EXPECT_EQ(g_crossover_a, 2u);
    EXPECT_EQ(g_crossover_b, 3u);
  }
}

TEST(PmThreads, SendIsHandledWhileTheTargetRunsAMessageBox) {
  Program program;
  pmsfx::agent::clear_message_box_answerer();
  g_box_result = 0;
  testing::internal::CaptureStderr();
  WinPostMsg(program.window, kShowBox, nullptr, nullptr);
  auto box = pmsfx::agent::wait_for_message_box();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "Do you wish to delete the files?");
  EXPECT_EQ(WinQuerySysModalWindow(HWND_DESKTOP), box->hwnd);
  // The box's modal loop is on the program thread; a send from here is handled inside it.
  auto answer = std::async(std::launch::async, [&] {
    return LONGFROMMR(WinSendMsg(program.window, kAsk, MPFROMLONG(7), nullptr));
  });
  EXPECT_EQ(answer.get(), 8u);
  EXPECT_EQ(g_box_result, 0u);  // still open
  EXPECT_TRUE(pmsfx::agent::answer_message_box(MBID_YES));
  ASSERT_TRUE(pmsfx::agent::wait_idle(program.window));
  EXPECT_EQ(g_box_result, static_cast<ULONG>(MBID_YES));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Setup: Do you wish to delete the files?\n");
}

TEST(PmThreads, SendToAWindowWhoseThreadEndedFailsAtOnce) {
  HWND orphan = 0;
  {
    Program program;
    orphan = program.window;
  }
  EXPECT_FALSE(WinIsWindow(0, orphan));  // the queue took its windows with it
  EXPECT_EQ(WinSendMsg(orphan, kAsk, MPFROMLONG(1), nullptr), nullptr);
  EXPECT_FALSE(WinPostMsg(orphan, kAsk, nullptr, nullptr));
}

TEST(PmThreads, WindowsOfOtherThreadsCannotBeDestroyedFromHere) {
  Program program;
  EXPECT_FALSE(WinDestroyWindow(program.window));
  EXPECT_TRUE(WinIsWindow(0, program.window));
}

}  // namespace
