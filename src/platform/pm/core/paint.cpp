// Invalidation and presentation spaces: the invalid state that makes WM_PAINT come after a
// show or a change, and the spaces the drawing calls take. Nothing is drawn here; the calls
// that draw into a space (WinFillRect, WinDrawBitmap, the Painter) are the painting layer's,
// in gpi/.
#include <algorithm>
#include <unordered_map>

#include "platform/pm/core/paint_internal.h"
#include "platform/pm/core/state.h"

using namespace pmsfx::pmcore;

namespace pmsfx::pmcore {
namespace {

// from_begin_paint records who frees the space: WinEndPaint erases it when true, otherwise it
// lives until WinReleasePS. A bitmap of 0 means none is selected.
struct PresentationSpace {
  HWND hwnd = 0;
  HBITMAP bitmap = 0;
  bool from_begin_paint = false;
};

std::unordered_map<HPS, PresentationSpace>& spaces() {
  // The table is allocated once and never deleted, so it still exists while other statics are
  // destroyed at exit. Callers hold g().m.
  static auto* table = new std::unordered_map<HPS, PresentationSpace>;
  return *table;
}
std::uint32_t g_next_hps = 0x50000001u;

// The caller must hold g().m, which guards both the counter and the table.
HPS new_ps_locked(HWND hwnd, bool from_begin_paint) {
  HPS hps = g_next_hps++;
  spaces()[hps] = PresentationSpace{hwnd, 0, from_begin_paint};
  return hps;
}

}  // namespace

bool ps_valid(HPS hps) {
  std::lock_guard lock(g().m);
  return spaces().count(hps) != 0;
}

HWND ps_window(HPS hps) {
  std::lock_guard lock(g().m);
  auto it = spaces().find(hps);
  return it == spaces().end() ? 0 : it->second.hwnd;
}

HBITMAP ps_select_bitmap(HPS hps, HBITMAP hbm) {
  std::lock_guard lock(g().m);
  auto it = spaces().find(hps);
  // HBM_ERROR marks an unknown space, because 0 already means that no bitmap was selected before.
  if (it == spaces().end()) return HBM_ERROR;
  HBITMAP old = it->second.bitmap;
  it->second.bitmap = hbm;
  return old;
}

HBITMAP ps_selected_bitmap(HPS hps) {
  std::lock_guard lock(g().m);
  auto it = spaces().find(hps);
  return it == spaces().end() ? 0 : it->second.bitmap;
}

}  // namespace pmsfx::pmcore

BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL, BOOL fIncludeChildren) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd == 0 ? HWND_DESKTOP : hwnd);
  if (!w) {
    set_error_locked(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (w->hwnd == HWND_DESKTOP) {
    // For the desktop, each top-level window is invalidated with its children, whatever
    // fIncludeChildren says.
    for (HWND c : w->children) invalidate_locked(find_locked(c), true);
    return TRUE;
  }
  invalidate_locked(w, fIncludeChildren != 0);
  return TRUE;
}

BOOL APIENTRY WinValidateRect(HWND hwnd, PRECTL, BOOL fIncludeChildren) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  if (!w) return FALSE;
  // An explicit stack instead of recursion; with fIncludeChildren it reaches descendants at every
  // depth. The rectangle is ignored, so a window is validated as a whole.
  std::vector<Window*> todo{w};
  while (!todo.empty()) {
    Window* cur = todo.back();
    todo.pop_back();
    cur->invalid = false;
    cur->paint_pending = false;
    if (fIncludeChildren)
      for (HWND c : cur->children)
        if (Window* cw = find_locked(c)) todo.push_back(cw);
  }
  return TRUE;
}

BOOL APIENTRY WinQueryUpdateRect(HWND hwnd, PRECTL prcl) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  // Asking leaves the invalid state as it is; WinBeginPaint and WinValidateRect clear it.
  if (!w || !w->invalid) {
    if (prcl) *prcl = RECTL{0, 0, 0, 0};
    return FALSE;
  }
  if (prcl) *prcl = w->invalid_rect;
  return TRUE;
}

BOOL APIENTRY WinUpdateWindow(HWND hwnd) {
  bool pending = false;
  {
    std::lock_guard lock(g().m);
    Window* w = find_locked(hwnd);
    if (!w) return FALSE;
    pending = w->paint_pending;
    // Cleared before the message goes out, so the same request isn't delivered twice. `invalid`
    // stays set for WinBeginPaint to report.
    if (pending) w->paint_pending = false;
  }
  // Sent after the lock is released, since a paint handler calls functions that take it.
  if (pending) WinSendMsg(hwnd, WM_PAINT, nullptr, nullptr);
  return TRUE;
}

HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) {
  std::lock_guard lock(g().m);
  Window* w = find_or_fail_locked(hwnd);
  if (!w) return 0;
  // Must be read before `invalid` is cleared below. A window with nothing invalid gets its whole
  // area.
  if (prclPaint) *prclPaint = w->invalid ? w->invalid_rect : RECTL{0, 0, w->cx, w->cy};
  w->invalid = false;
  w->paint_pending = false;
  // A known space passed in is reused with its from_begin_paint unchanged, so one from WinGetPS
  // survives WinEndPaint.
  if (hps && spaces().count(hps)) return hps;
  return new_ps_locked(hwnd, true);
}

BOOL APIENTRY WinEndPaint(HPS hps) {
  std::lock_guard lock(g().m);
  auto it = spaces().find(hps);
  if (it == spaces().end()) return FALSE;
  if (it->second.from_begin_paint) spaces().erase(it);
  return TRUE;
}

HPS APIENTRY WinGetPS(HWND hwnd) {
  std::lock_guard lock(g().m);
  if (!find_locked(hwnd)) {
    set_error_locked(PMERR_INVALID_HWND);
    return 0;
  }
  return new_ps_locked(hwnd, false);
}

BOOL APIENTRY WinReleasePS(HPS hps) {
  std::lock_guard lock(g().m);
  // Erases a space whichever call created it; FALSE means the handle was unknown.
  return spaces().erase(hps) ? TRUE : FALSE;
}
