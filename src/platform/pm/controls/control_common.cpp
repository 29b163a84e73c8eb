/*
 * Turns packed message parameters into keys, points and scroll targets, and measures text in the
 * window's current font. Nothing is kept between calls: focus and scroll position belong to the
 * calling control. Messages that end in control_default may request a redraw before the default
 * procedure runs.
 */
#include "platform/pm/controls/control_common.h"

#include "platform/pm/gpi/fonts.h"

namespace pmsfx::controls {

Key decode_key(MPARAM mp1, MPARAM mp2) {
  Key key;
  key.flags = SHORT1FROMMP(mp1);
  key.ch = SHORT1FROMMP(mp2);
  key.vk = SHORT2FROMMP(mp2);
  key.up = key.flags & KC_KEYUP;
  return key;
}

// The halves are sign-extended, so 0xFFFF becomes -1 for a pointer just outside the window.
POINTL mouse_point(MPARAM mp1) { return POINTL{short1(mp1), short2(mp1)}; }

// Left and bottom edges are inside, right and top are not, so adjoining rectangles never both
// claim a point.
bool point_in(const RECTL& rect, POINTL point) {
  return point.x >= rect.xLeft && point.x < rect.xRight && point.y >= rect.yBottom &&
         point.y < rect.yTop;
}

RECTL window_rect(HWND hwnd) {
  RECTL rect{};
  WinQueryWindowRect(hwnd, &rect);
  return rect;
}

std::string text_of(HWND hwnd) { return pm_window_text(hwnd); }

ULONG class_style(HWND hwnd) { return pm_window_style(hwnd) & 0xFFFF; }

void invalidate(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

int text_width(HWND hwnd, std::string_view text) {
  return gpi::text_width(pm_font_name(hwnd), text);
}

int line_height(HWND hwnd) { return gpi::line_height(pm_font_name(hwnd)); }

bool note_look_change(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM) {
  switch (msg) {
    case WM_PRESPARAMCHANGED:
    case WM_ENABLE:
      invalidate(hwnd);
      return true;
    case WM_SETWINDOWPARAMS: {
      auto* params = static_cast<PWNDPARAMS>(PVOIDFROMMP(mp1));
      if (params && (params->fsStatus & WPM_TEXT)) invalidate(hwnd);
      return true;
    }
    default:
      return false;
  }
}

MRESULT control_default(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The result is ignored because the default procedure must see the message either way.
  note_look_change(hwnd, msg, mp1, mp2);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

bool note_focus(HWND hwnd, MPARAM mp2, bool& focus) {
  focus = SHORT1FROMMP(mp2) != 0;
  invalidate(hwnd);
  return focus;
}

// The result is not clamped: SB_LINEUP at top 0 gives -1, so callers must limit it.
std::optional<LONG> scroll_request(MPARAM mp2, LONG top, LONG page) {
  switch (SHORT2FROMMP(mp2)) {
    case SB_LINEUP:
      return top - 1;
    case SB_LINEDOWN:
      return top + 1;
    case SB_PAGEUP:
      return top - page;
    case SB_PAGEDOWN:
      return top + page;
    case SB_SLIDERPOSITION:
    case SB_SLIDERTRACK:
      return short1(mp2);
    default:
      return std::nullopt;
  }
}

}  // namespace pmsfx::controls
