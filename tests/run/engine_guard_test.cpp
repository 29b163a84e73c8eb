// The extraction engine serves one thread at a time; a waiting thread with a message queue
// goes on handling the messages sent to it, so the holder's synchronous sends come through.
#include "install/engine_guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/pm/pm.h"

namespace pmsfx {
namespace {

std::atomic<int> handled{0};

MRESULT EXPENTRY counting_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER + 7) {
    ++handled;
    return MRFROMLONG(42);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(EngineGuard, TheHolderMayTakeItAgain) {
  EXPECT_FALSE(engine_held_here());
  {
    EngineHold outer;
    EngineHold inner;
    EXPECT_TRUE(engine_held_here());
  }
  EXPECT_FALSE(engine_held_here());
}

TEST(EngineGuard, AWaiterWithAQueueHandlesSendsWhileItWaits) {
  handled = 0;
  std::promise<HWND> window_ready;
  std::atomic<bool> got_engine{false};
  EngineHold* hold = new EngineHold;
  std::thread waiter([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "GuardTestWindow", counting_proc, 0, 0);
    HWND window = WinCreateWindow(HWND_OBJECT, "GuardTestWindow", "", 0, 0, 0, 0, 0, NULLHANDLE,
                                  HWND_TOP, 1, nullptr, nullptr);
    window_ready.set_value(window);
    {
      EngineHold mine;
      got_engine = true;
    }
    WinDestroyWindow(window);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
  const HWND window = window_ready.get_future().get();
  // The waiter is blocked on the engine (or about to be); the send must still be answered.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(window, WM_USER + 7, nullptr, nullptr)), 42u);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(window, WM_USER + 7, nullptr, nullptr)), 42u);
  EXPECT_FALSE(got_engine);
  delete hold;
  waiter.join();
  EXPECT_TRUE(got_engine);
  EXPECT_EQ(handled, 2);
}

TEST(EngineGuard, AWaiterWithoutAQueueWaitsForTheRelease) {
  std::atomic<bool> got_engine{false};
  auto hold = std::make_unique<EngineHold>();
  std::thread waiter([&] {
    EngineHold mine;
    got_engine = true;
    EXPECT_TRUE(engine_held_here());
  });
  EXPECT_FALSE(got_engine);
  hold.reset();
  waiter.join();
  EXPECT_TRUE(got_engine);
}

}  // namespace
}  // namespace pmsfx
