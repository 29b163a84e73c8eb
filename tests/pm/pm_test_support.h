// Helpers for tests of the PM stand-in: a window class that records what it receives, and a
// thread that runs a program's message loop.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/pm/pm.h"
#include "support/message_sequence.h"

namespace pmtest {

struct Received {
  HWND hwnd;
  ULONG msg;
  ULONG mp1;
  ULONG mp2;
  bool operator==(const Received&) const = default;
};

// A received message as a test failure shows it: "hwnd WM_SIZE(mp1, mp2)".
inline std::string describe(const Received& r) {
  static const std::pair<ULONG, const char*> names[] = {
      {WM_CREATE, "WM_CREATE"},
      {WM_DESTROY, "WM_DESTROY"},
      {WM_SHOW, "WM_SHOW"},
      {WM_MOVE, "WM_MOVE"},
      {WM_SIZE, "WM_SIZE"},
      {WM_ADJUSTWINDOWPOS, "WM_ADJUSTWINDOWPOS"},
      {WM_SETWINDOWPARAMS, "WM_SETWINDOWPARAMS"},
      {WM_QUERYWINDOWPARAMS, "WM_QUERYWINDOWPARAMS"},
      {WM_ACTIVATE, "WM_ACTIVATE"},
      {WM_SETFOCUS, "WM_SETFOCUS"},
      {WM_COMMAND, "WM_COMMAND"},
      {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
      {WM_PAINT, "WM_PAINT"},
      {WM_CLOSE, "WM_CLOSE"},
      {WM_PRESPARAMCHANGED, "WM_PRESPARAMCHANGED"},
      {WM_CONTROL, "WM_CONTROL"},
      {WM_FOCUSCHANGE, "WM_FOCUSCHANGE"},
      {WM_ERASEBACKGROUND, "WM_ERASEBACKGROUND"},
      {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
  };
  std::ostringstream out;
  out << "window " << r.hwnd << " ";
  const char* name = nullptr;
  for (const auto& [msg, n] : names)
    if (msg == r.msg) name = n;
  if (name)
    out << name;
  else
    out << "0x" << std::hex << r.msg << std::dec;
  out << "(0x" << std::hex << r.mp1 << ", 0x" << r.mp2 << ")";
  return out.str();
}

using Step = pmsfx::test::Expected<Received>;

// Success when the messages are the expected sequence (optional steps there or not).
inline ::testing::AssertionResult is_sequence(const std::vector<Received>& got,
                                              const std::vector<Step>& expected) {
  return pmsfx::test::matches_sequence(got, expected, describe);
}

// Every message a "Recorder" window receives, in order (WM_CREATE's pointer parameters as 0).
class Recording {
 public:
  void add(Received r) {
    std::lock_guard lock(m_);
    list_.push_back(r);
  }
  std::vector<Received> take() {
    std::lock_guard lock(m_);
    return std::exchange(list_, {});
  }
  // Every message of one window, in order.
  std::vector<Received> of(HWND hwnd) {
    std::lock_guard lock(m_);
    std::vector<Received> out;
    for (auto& r : list_)
      if (r.hwnd == hwnd) out.push_back(r);
    return out;
  }
  // Only these messages, for one window.
  std::vector<Received> of(HWND hwnd, std::initializer_list<ULONG> msgs) {
    std::lock_guard lock(m_);
    std::vector<Received> out;
    for (auto& r : list_)
      if (r.hwnd == hwnd && std::find(msgs.begin(), msgs.end(), r.msg) != msgs.end())
        out.push_back(r);
    return out;
  }
  void clear() {
    std::lock_guard lock(m_);
    list_.clear();
  }

 private:
  std::mutex m_;
  std::vector<Received> list_;
};

inline Recording& recording() {
  static Recording r;
  return r;
}

inline MRESULT EXPENTRY recorder_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  bool pointers = msg == WM_CREATE || msg == WM_SETWINDOWPARAMS || msg == WM_QUERYWINDOWPARAMS;
  recording().add({hwnd, msg, pointers ? 0 : LONGFROMMP(mp1), pointers ? 0 : LONGFROMMP(mp2)});
  if (msg == WM_USER + 50) return MRFROMLONG(LONGFROMMP(mp1) * 2);  // an answer to check
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

inline void register_recorder() {
  WinRegisterClass(0, "Recorder", recorder_proc, CS_SIZEREDRAW, 16);
}

// A program thread: initialises PM, runs `setup`, then its message loop until WM_QUIT.
class ProgramThread {
 public:
  explicit ProgramThread(std::function<void()> setup) {
    thread_ = std::thread([this, setup = std::move(setup)] {
      HAB hab = WinInitialize(0);
      HMQ hmq = WinCreateMsgQueue(hab, 0);
      setup();
      {
        std::lock_guard lock(m_);
        hmq_ = hmq;
        ready_ = true;
      }
      cv_.notify_all();
      QMSG q;
      while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
      WinDestroyMsgQueue(hmq);
      WinTerminate(hab);
    });
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return ready_; });
  }
  ~ProgramThread() {
    if (thread_.joinable()) {
      quit();
      thread_.join();
    }
  }
  void quit() {
    std::lock_guard lock(m_);
    WinPostQueueMsg(hmq_, WM_QUIT, nullptr, nullptr);
  }
  void join() { thread_.join(); }

 private:
  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  bool ready_ = false;
  HMQ hmq_ = 0;
};

}  // namespace pmtest
