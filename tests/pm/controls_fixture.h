// Shared set-up of the control tests: a thread with a queue, and an owner window that
// records every WM_COMMAND and WM_CONTROL it receives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pm/pm.h"
#include "support/message_sequence.h"

namespace pmsfx::testing {

struct Notice {
  ULONG msg = 0;
  USHORT id = 0;
  USHORT code = 0;  // WM_CONTROL: notification code; WM_COMMAND: the source
  MPARAM mp2 = nullptr;
  // CN_ENTER: the record, copied while the notice is handled.
  PRECORDCORE record = nullptr;
  bool operator==(const Notice& other) const {
    return msg == other.msg && id == other.id && code == other.code;
  }
};

// "WM_CONTROL 306/5": the message, the control's id and the code (WM_COMMAND: the source).
inline std::string describe(const Notice& n) {
  return std::string(n.msg == WM_CONTROL   ? "WM_CONTROL "
                     : n.msg == WM_COMMAND ? "WM_COMMAND "
                                           : "?") +
         std::to_string(n.id) + "/" + std::to_string(n.code);
}

// Success when the owner's notices are the expected sequence (optional steps there or not).
inline ::testing::AssertionResult is_sequence(
    const std::vector<Notice>& got, const std::vector<pmsfx::test::Expected<Notice>>& expected) {
  return pmsfx::test::matches_sequence(got, expected, describe);
}

inline std::vector<Notice>& notices() {
  static std::vector<Notice> list;
  return list;
}

inline MRESULT EXPENTRY recorder_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CONTROL || msg == WM_COMMAND) {
    Notice notice{msg, SHORT1FROMMP(mp1), msg == WM_CONTROL ? SHORT2FROMMP(mp1) : SHORT1FROMMP(mp2),
                  mp2};
    if (msg == WM_CONTROL && notice.code == CN_ENTER && mp2)
      notice.record = static_cast<PNOTIFYRECORDENTER>(PVOIDFROMMP(mp2))->pRecord;
    notices().push_back(notice);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    ASSERT_NE(hmq_, NULLHANDLE);
    ASSERT_TRUE(WinRegisterClass(hab_, "ControlsTestOwner", recorder_proc, 0, 0));
    owner_ = WinCreateWindow(HWND_OBJECT, "ControlsTestOwner", "", 0, 0, 0, 400, 300, NULLHANDLE,
                             HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(owner_, NULLHANDLE);
    notices().clear();
  }
  void TearDown() override {
    WinDestroyWindow(owner_);
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
    notices().clear();
  }

  // A control as a child of the owner window (so controls made here are siblings).
  HWND make(PCSZ cls, ULONG style, PCSZ text = "", USHORT id = 10, LONG cx = 200, LONG cy = 100,
            PVOID ctl_data = nullptr, HWND behind = HWND_TOP) {
    return WinCreateWindow(owner_, cls, text, style, 0, 0, cx, cy, owner_, behind, id, ctl_data,
                           nullptr);
  }

  // Dispatches whatever is queued (posted WM_COMMANDs).
  void pump() {
    QMSG qmsg;
    while (WinPeekMsg(hab_, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab_, &qmsg);
  }

  static std::string text(HWND hwnd) {
    char buffer[4096] = {};
    WinQueryWindowText(hwnd, sizeof buffer, buffer);
    return buffer;
  }

  static MRESULT type_char(HWND hwnd, char ch) {
    return WinSendMsg(hwnd, WM_CHAR, MPFROMSH2CH(KC_CHAR, 1, 0),
                      MPFROM2SHORT(static_cast<unsigned char>(ch), 0));
  }
  static MRESULT press_key(HWND hwnd, USHORT vk, USHORT extra = 0) {
    return WinSendMsg(hwnd, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY | extra, 1, 0), MPFROM2SHORT(0, vk));
  }
  static void click_at(HWND hwnd, SHORT x, SHORT y) {
    WinSendMsg(hwnd, WM_BUTTON1DOWN, MPFROM2SHORT(x, y), 0);
    WinSendMsg(hwnd, WM_BUTTON1UP, MPFROM2SHORT(x, y), 0);
  }

  std::vector<Notice> controls_of(USHORT id) const {
    std::vector<Notice> out;
    for (const Notice& n : notices())
      if (n.id == id) out.push_back(n);
    return out;
  }

  HAB hab_ = NULLHANDLE;
  HMQ hmq_ = NULLHANDLE;
  HWND owner_ = NULLHANDLE;
};

}  // namespace pmsfx::testing
