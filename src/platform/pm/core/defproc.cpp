// Default window processing.
#include <algorithm>
#include <cstring>

#include "platform/pm/core/state.h"

using namespace pmsfx::pmcore;

MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CLOSE:
      // Closing a window ends its thread's message loop.
      WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
      return nullptr;
    case WM_PAINT: {
      HPS hps = WinBeginPaint(hwnd, 0, nullptr);
      WinEndPaint(hps);
      return nullptr;
    }
    case WM_SETWINDOWPARAMS:
      // The core has stored the text already.
      return MRFROMLONG(TRUE);
    case WM_QUERYWINDOWPARAMS: {
      auto* wp = static_cast<PWNDPARAMS>(mp1);
      if (!wp) return MRFROMLONG(FALSE);
      std::string text = pmsfx::pm_window_text(hwnd);
      if (wp->fsStatus & WPM_TEXT) {
        if (wp->pszText && wp->cchText > 0) {
          std::size_t n = std::min<std::size_t>(text.size(), wp->cchText - 1);
          std::memcpy(wp->pszText, text.data(), n);
          wp->pszText[n] = 0;
          wp->cchText = static_cast<ULONG>(n);
        } else {
          wp->cchText = 0;
        }
      } else if (wp->fsStatus & WPM_CCHTEXT) {
        wp->cchText = static_cast<ULONG>(text.size());
      }
      if (wp->fsStatus & WPM_CBPRESPARAMS) wp->cbPresParams = 0;
      if (wp->fsStatus & WPM_CBCTLDATA) wp->cbCtlData = 0;
      return MRFROMLONG(TRUE);
    }
    case WM_CHAR:
    case WM_HELP:
    case WM_SYSCOMMAND: {
      // Keys a window does not use, and system commands of windows that are not frames, go
      // up the owner chain, as in PM; a loop in the chain ends after a few rounds. A control
      // without an owner (the toolkit's entry fields) hands its keys to its parent.
      thread_local int depth = 0;
      HWND owner = pmsfx::pm_window_owner(hwnd);
      if (msg == WM_CHAR && (!owner || owner == HWND_OBJECT))
        owner = WinQueryWindow(hwnd, QW_PARENT);
      if (!owner || owner == HWND_DESKTOP || owner == HWND_OBJECT || owner == hwnd || depth > 32)
        return nullptr;
      ++depth;
      MRESULT r = WinSendMsg(owner, msg, mp1, mp2);
      --depth;
      return r;
    }
    default:
      return nullptr;
  }
}
