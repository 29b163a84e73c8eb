// Position, size, z-order, visibility, enabled state, focus and system values.
//
// WinSetWindowPos changes the record at once, in the order calls are made, then tells the
// window: WM_SIZE (old size in mp1, new size in mp2, each as two 16-bit halves) when its size
// changed, WM_MOVE for classes with CS_MOVENOTIFY, WM_SHOW when its visibility changed.
#include <algorithm>

#include "platform/pm/core/state.h"

using namespace pmsfx::pmcore;

namespace {

void zorder_locked(Window* w, HWND behind) {
  Window* p = find_locked(w->parent);
  if (!p) return;
  auto& kids = p->children;
  // Index 0 of the children is the top of the z-order. The window is taken out before `behind` is
  // looked up, so it is never listed twice and the iterator stays valid: moving A behind B in [A,
  // B, C] gives [B, C], then [B, A, C]. A `behind` that is no sibling puts the window on top.
  kids.erase(std::remove(kids.begin(), kids.end(), w->hwnd), kids.end());
  auto it = std::find(kids.begin(), kids.end(), behind);
  if (behind == HWND_BOTTOM)
    kids.push_back(w->hwnd);
  else if (behind == HWND_TOP || it == kids.end())
    kids.insert(kids.begin(), w->hwnd);
  else
    kids.insert(it + 1, w->hwnd);
}

void save_restore_locked(Window* w) {
  // A window already minimized or maximized keeps its saved rectangle, so going from maximized to
  // minimized and then restoring returns to the normal size.
  if (w->style & (WS_MINIMIZED | WS_MAXIMIZED)) return;
  w->has_restore = true;
  w->restore_x = w->x;
  w->restore_y = w->y;
  w->restore_cx = w->cx;
  w->restore_cy = w->cy;
}

}  // namespace

BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy,
                              ULONG fl) {
  LONG old_cx = 0, old_cy = 0, new_cx = 0, new_cy = 0;
  bool moved = false, was_visible = false, now_visible = false, move_notify = false;
  bool activate = false;
  {
    // The record changes entirely under the lock; the facts needed for the messages are copied to
    // locals and used once it is released.
    std::lock_guard lock(g().m);
    Window* w = find_locked(hwnd);
    if (!w || !w->thread || w->destroying) {
      set_error_locked(PMERR_INVALID_HWND);
      return FALSE;
    }
    old_cx = w->cx;
    old_cy = w->cy;
    was_visible = (w->style & WS_VISIBLE) != 0;
    LONG old_x = w->x, old_y = w->y;
    if (fl & SWP_MAXIMIZE) {
      save_restore_locked(w);
      w->style = (w->style | WS_MAXIMIZED) & ~WS_MINIMIZED;
      // The border is pushed outside the parent so the inside fills it. With b = 4 and a parent
      // 640 wide, x is -4 and cx is 648, leaving 0..640 within the borders.
      LONG b = frame_border_locked(w);
      Window* p = find_locked(w->parent);
      w->x = -b;
      w->y = -b;
      w->cx = (p ? p->cx : g().screen_cx) + 2 * b;
      w->cy = (p ? p->cy : g().screen_cy) + 2 * b;
    } else if (fl & SWP_MINIMIZE) {
      save_restore_locked(w);
      w->style = (w->style | WS_MINIMIZED) & ~WS_MAXIMIZED;
      // The position stays; the size equals what WinQuerySysValue reports for SV_CXICON and
      // SV_CYICON.
      w->cx = 40;
      w->cy = 40;
    } else if (fl & SWP_RESTORE) {
      // Without a saved rectangle, or in the normal state, the geometry stays and only the style
      // bits are cleared.
      if (w->has_restore && (w->style & (WS_MINIMIZED | WS_MAXIMIZED))) {
        w->x = w->restore_x;
        w->y = w->restore_y;
        w->cx = w->restore_cx;
        w->cy = w->restore_cy;
      }
      w->style &= ~(WS_MINIMIZED | WS_MAXIMIZED);
    }
    // Minimizing or maximizing overrides the x, y, cx and cy passed in. With SWP_RESTORE they
    // still apply, on top of the restored rectangle.
    const bool minmax = (fl & (SWP_MAXIMIZE | SWP_MINIMIZE)) != 0;
    if ((fl & SWP_SIZE) && !minmax) {
      // Negative sizes become 0.
      w->cx = std::max<LONG>(cx, 0);
      w->cy = std::max<LONG>(cy, 0);
    }
    if ((fl & SWP_MOVE) && !minmax) {
      w->x = x;
      w->y = y;
    }
    if (fl & SWP_ZORDER) zorder_locked(w, hwndInsertBehind);
    if (fl & SWP_SHOW) w->style |= WS_VISIBLE;
    // Applied after SWP_SHOW, so hiding wins if both flags are given.
    if (fl & SWP_HIDE) w->style &= ~WS_VISIBLE;
    now_visible = (w->style & WS_VISIBLE) != 0;
    new_cx = w->cx;
    new_cy = w->cy;
    moved = w->x != old_x || w->y != old_y;
    move_notify = moved && (w->cls->style & CS_MOVENOTIFY);
    // Only windows directly below the desktop are activated.
    activate = (fl & SWP_ACTIVATE) && w->parent == HWND_DESKTOP;
    if (!(fl & SWP_NOREDRAW) && (moved || new_cx != old_cx || new_cy != old_cy ||
                                 was_visible != now_visible || (fl & SWP_ZORDER)))
      invalidate_locked(w, true);
    notify_changed_locked();
  }
  // The messages go out without the lock, because the handlers may call back into these functions.
  // Both sizes are compared with the final record, so setting the same size again sends no
  // WM_SIZE.
  if (new_cx != old_cx || new_cy != old_cy)
    WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(old_cx, old_cy), MPFROM2SHORT(new_cx, new_cy));
  if (move_notify) WinSendMsg(hwnd, WM_MOVE, nullptr, nullptr);
  if (was_visible != now_visible) WinSendMsg(hwnd, WM_SHOW, MPFROMSHORT(now_visible), nullptr);
  if (activate) WinSetActiveWindow(HWND_DESKTOP, hwnd);
  return TRUE;
}

BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  if (!w || !pswp) {
    set_error_locked(PMERR_INVALID_HWND);
    return FALSE;
  }
  ULONG fl = 0;
  if (w->style & WS_VISIBLE)
    fl |= SWP_SHOW;
  else
    fl |= SWP_HIDE;
  if (w->style & WS_MINIMIZED) fl |= SWP_MINIMIZE;
  if (w->style & WS_MAXIMIZED) fl |= SWP_MAXIMIZE;
  // Reports the sibling just above, or HWND_TOP for the first child: in [A, B, C], B reports A.
  // Passing that back with SWP_ZORDER keeps the order.
  HWND behind = HWND_TOP;
  if (Window* p = find_locked(w->parent)) {
    auto it = std::find(p->children.begin(), p->children.end(), hwnd);
    if (it != p->children.begin() && it != p->children.end()) behind = *(it - 1);
  }
  *pswp = SWP{fl, w->cy, w->cx, w->y, w->x, behind, hwnd, 0, 0};
  return TRUE;
}

BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  if (!w || !prclDest) {
    set_error_locked(PMERR_INVALID_HWND);
    return FALSE;
  }
  *prclDest = RECTL{0, 0, w->cx, w->cy};
  return TRUE;
}

BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt) {
  std::lock_guard lock(g().m);
  // Adds up the positions from the window to just below the desktop, giving its origin in desktop
  // coordinates.
  auto origin = [](HWND h, POINTL& o) {
    o = {0, 0};
    for (Window* w = find_locked(h); w && w->hwnd != HWND_DESKTOP; w = find_locked(w->parent)) {
      // The object window ends the climb too, and its own position isn't added.
      if (w->hwnd == HWND_OBJECT) break;
      o.x += w->x;
      o.y += w->y;
    }
  };
  // A null array is accepted only when there are no points to map.
  if (!find_locked(hwndFrom) || !find_locked(hwndTo) || (!prgptl && cwpt > 0)) return FALSE;
  POINTL from{}, to{};
  origin(hwndFrom, from);
  origin(hwndTo, to);
  for (LONG i = 0; i < cwpt; ++i) {
    // With origins (100, 50) and (30, 20), the point (5, 5) becomes (75, 35).
    prgptl[i].x += from.x - to.x;
    prgptl[i].y += from.y - to.y;
  }
  return TRUE;
}

BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow) {
  // The zeros have no effect, as neither SWP_MOVE, SWP_SIZE nor SWP_ZORDER is set.
  return WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

BOOL APIENTRY WinIsWindowVisible(HWND hwnd) {
  std::lock_guard lock(g().m);
  return visible_locked(find_locked(hwnd)) ? TRUE : FALSE;
}

BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable) {
  bool changed = false;
  {
    std::lock_guard lock(g().m);
    Window* w = find_live_or_fail_locked(hwnd);
    if (!w) return FALSE;
    bool was = !(w->style & WS_DISABLED);
    if (fEnable)
      w->style &= ~WS_DISABLED;
    else
      w->style |= WS_DISABLED;
    // Repeating the current state neither repaints nor sends WM_ENABLE.
    changed = was != (fEnable != 0);
    if (changed) {
      invalidate_locked(w, true);
      // Disabling the focus window leaves no window with the focus.
      if (!fEnable && g().focus == hwnd) g().focus = 0;
    }
  }
  if (changed) WinSendMsg(hwnd, WM_ENABLE, MPFROMSHORT(fEnable ? 1 : 0), nullptr);
  return TRUE;
}

BOOL APIENTRY WinIsWindowEnabled(HWND hwnd) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  // Looks at the window's own style only; a disabled parent doesn't count, so callers that care
  // must climb the parents themselves.
  return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

BOOL APIENTRY WinSetFocus(HWND, HWND hwndSetFocus) {
  HWND old = 0, target = 0;
  {
    std::lock_guard lock(g().m);
    // Null or the desktop leaves `target` at 0, which takes the focus away from every window.
    if (hwndSetFocus && hwndSetFocus != HWND_DESKTOP) {
      Window* w = find_locked(hwndSetFocus);
      if (!w || !w->thread || w->destroying) {
        set_error_locked(PMERR_INVALID_HWND);
        return FALSE;
      }
      target = hwndSetFocus;
    }
    old = g().focus;
    if (old == target) return TRUE;
    g().focus = target;
    // The active window follows the focus to its top-level window; clearing the focus leaves it
    // unchanged.
    if (target) g().active = top_level_locked(target);
  }
  // The old window is checked again because the lock was released in between. It hears of the loss
  // (mp2 = 0) before the new one hears of the gain (mp2 = 1).
  if (old && WinIsWindow(0, old)) WinSendMsg(old, WM_SETFOCUS, MPFROMHWND(target), MPFROMSHORT(0));
  if (target) WinSendMsg(target, WM_SETFOCUS, MPFROMHWND(old), MPFROMSHORT(1));
  return TRUE;
}

HWND APIENTRY WinQueryFocus(HWND) {
  std::lock_guard lock(g().m);
  return g().focus;
}

HWND APIENTRY WinQueryActiveWindow(HWND) {
  std::lock_guard lock(g().m);
  return g().active;
}

BOOL APIENTRY WinSetActiveWindow(HWND, HWND hwnd) {
  HWND old = 0;
  {
    std::lock_guard lock(g().m);
    Window* w = find_locked(hwnd);
    if (!w || !w->thread) return FALSE;
    old = g().active;
    // The top-level window is recorded even if a child was passed, so activating a child of the
    // active window changes nothing and sends no message.
    g().active = top_level_locked(hwnd);
    if (old == g().active) return TRUE;
  }
  if (old && WinIsWindow(0, old)) WinSendMsg(old, WM_ACTIVATE, MPFROMSHORT(0), MPFROMHWND(hwnd));
  WinSendMsg(hwnd, WM_ACTIVATE, MPFROMSHORT(1), MPFROMHWND(old));
  return TRUE;
}

HWND APIENTRY WinQuerySysModalWindow(HWND) {
  std::lock_guard lock(g().m);
  return g().sysmodal;
}

BOOL APIENTRY WinSetSysModalWindow(HWND, HWND hwnd) {
  std::lock_guard lock(g().m);
  if (hwnd && hwnd != HWND_DESKTOP && !find_locked(hwnd)) return FALSE;
  // Null and the desktop both end the system-modal state.
  g().sysmodal = hwnd == HWND_DESKTOP ? 0 : hwnd;
  return TRUE;
}

// Makes no sound and reports success.
BOOL APIENTRY WinAlarm(HWND, ULONG) { return TRUE; }

LONG APIENTRY WinQuerySysValue(HWND, LONG iSysValue) {
  std::lock_guard lock(g().m);
  switch (iSysValue) {
    case SV_CXSCREEN:
    case SV_CXFULLSCREEN:
      return g().screen_cx;
    case SV_CYSCREEN:
      return g().screen_cy;
    case SV_CYFULLSCREEN:
      // The full-screen height leaves out 20, the same height given for SV_CYTITLEBAR.
      return g().screen_cy - 20;
    case SV_CXSIZEBORDER:
    case SV_CYSIZEBORDER:
      return 4;
    case SV_CXBORDER:
    case SV_CYBORDER:
      return 1;
    case SV_CXDLGFRAME:
    case SV_CYDLGFRAME:
      return 3;
    case SV_CYTITLEBAR:
    case SV_CYMENU:
      return 20;
    case SV_CXMINMAXBUTTON:
    case SV_CYMINMAXBUTTON:
      return 20;
    case SV_CXVSCROLL:
    case SV_CYHSCROLL:
      return 16;
    case SV_CXICON:
    case SV_CYICON:
      return 40;
    case SV_CXPOINTER:
    case SV_CYPOINTER:
      return 32;
    case SV_DBLCLKTIME:
      return 500;
    case SV_CXDBLCLK:
    case SV_CYDBLCLK:
      return 4;
    default:
      // Values not listed above yield 0, with no error set.
      return 0;
  }
}
