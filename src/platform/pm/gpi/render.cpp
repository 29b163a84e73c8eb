/*
 * Draws a window and its descendants into a cairo image surface. render_to_surface makes the
 * surface and render_tree walks the windows; around each paint a TargetScope registers the cairo
 * context under the window's handle, where render_target finds it for the drawing calls.
 * render_window swaps the result into the window's shared surface, while write_window_png saves it
 * to a file and leaves the shared one alone. The targets and the stale flags are global tables,
 * each behind its own mutex, because paints can come from several threads.
 */
#include "platform/pm/gpi/render.h"

#include <cairo.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/pm/core/bitmaps.h"
#include "platform/pm/core/window_internal.h"
#include "platform/pm/gpi/fonts.h"
#include "platform/pm/gpi/painter.h"
#include "platform/pm/gpi/parts.h"

namespace pmsfx::gpi {
namespace {

std::mutex g_targets_lock;
std::unordered_map<HWND, cairo_t*>& targets() {
  // Allocated once and not deleted, so the table stays usable while static objects are destroyed
  // at exit.
  static auto* table = new std::unordered_map<HWND, cairo_t*>;
  return *table;
}

// Registers a window's cairo context for the length of one paint. The mutex is held just for each
// change to the table, because render_target locks it too while the window draws.
struct TargetScope {
  HWND hwnd;
  TargetScope(HWND h, cairo_t* cr) : hwnd(h) {
    std::lock_guard lock(g_targets_lock);
    targets()[hwnd] = cr;
  }
  ~TargetScope() {
    std::lock_guard lock(g_targets_lock);
    targets().erase(hwnd);
  }
};

std::string class_of(HWND hwnd) {
  char name[64] = {};
  WinQueryClassName(hwnd, sizeof name, name);
  return name;
}

// The frame a frame control belongs to (its parent).
HWND frame_of(HWND control) { return WinQueryWindow(control, QW_PARENT); }

bool frame_is_active(HWND frame) {
  HWND active = WinQueryActiveWindow(HWND_DESKTOP);
  // With no active window at all, every frame counts as active and gets the active title colours.
  return active == frame || active == NULLHANDLE;
}

void paint_frame(HWND hwnd) {
  Painter p(hwnd);
  p.fill(p.rect(), p.background(kPaleGray));
  ULONG style = pm_window_style(hwnd);
  RECTL r = p.rect();
  if (style & (FS_SIZEBORDER | FS_DLGBORDER)) {
    int width = (style & FS_SIZEBORDER) ? 4 : 3;
    p.bevel(r, true, 1);
    p.hline(r.xLeft, r.xRight, r.yBottom, kBlack);
    p.vline(r.xRight - 1, r.yBottom, r.yTop, kBlack);
    // The sunken inner bevel lies on the last pixel of the border: 3 pixels in for a sizing border
    // of 4, 2 pixels in for a dialog border of 3.
    RECTL inner{r.xLeft + width - 1, r.yBottom + width - 1, r.xRight - width + 1,
                r.yTop - width + 1};
    p.bevel(inner, false, 1);
  } else if (style & FS_BORDER) {
    p.outline(r, kBlack);
  }
}

void paint_titlebar(HWND hwnd) {
  Painter p(hwnd);
  bool active = frame_is_active(frame_of(hwnd));
  p.fill(p.rect(), active ? kActiveTitle : kInactiveTitle);
  p.bevel(p.rect(), true, 1);
  std::string title = pm_window_text(hwnd);
  RECTL text_rect{4, 0, p.width() - 4, p.height()};
  p.text(text_rect, title, active ? kActiveTitleText : kInactiveTitleText, DT_CENTER | DT_VCENTER,
         "9.WarpSans Bold");
}

void paint_sysmenu(Painter& p) {
  button_face(p, p.rect(), false);
  // The frame's icon when it has one, else the bar that stands for the system menu.
  HPOINTER icon =
      static_cast<HPOINTER>(LONGFROMMR(WinSendMsg(frame_of(p.hwnd()), WM_QUERYICON, 0, 0)));
  // A frame without an icon and an icon without an image both end as nullopt, and the bar is drawn
  // instead.
  std::optional<DecodedBitmap> image = icon ? pm_pointer_image(icon) : std::nullopt;
  if (image) {
    p.image_stretched(*image, RECTL{2, 2, p.width() - 2, p.height() - 2});
  } else {
    LONG cy = p.height() / 2;
    p.fill(RECTL{4, cy - 1, p.width() - 4, cy + 2}, kBlack);
  }
}

// Min/max buttons as Warp 4 shows them: hide (or minimize), then maximize (or restore).
void paint_minmax(Painter& p) {
  LONG h = p.height();
  // The buttons are squares as high as the control, so their number follows from the width: 40 by
  // 20 gives two. The inner max prevents a division by zero when the height is 0.
  LONG count = std::max<LONG>(1, p.width() / std::max<LONG>(1, h));
  ULONG frame_style = pm_window_style(frame_of(p.hwnd()));
  for (LONG i = 0; i < count; ++i) {
    RECTL b{i * h, 0, (i + 1) * h, h};
    button_face(p, b, false);
    LONG m = h / 4;
    bool last = i == count - 1;
    // Each button but the last gets the bar, and so does a button that stands alone.
    if (!last || count == 1) {
      p.fill(RECTL{b.xLeft + m, m, b.xRight - m, m + 2}, kBlack);  // minimize: a bar
    } else if (frame_style & WS_MAXIMIZED) {
      p.outline(RECTL{b.xLeft + m + 2, m, b.xRight - m, h - m - 2}, kBlack);  // restore
      p.outline(RECTL{b.xLeft + m, m + 2, b.xRight - m - 2, h - m}, kBlack);
    } else {
      RECTL box{b.xLeft + m, m, b.xRight - m, h - m};
      p.outline(box, kBlack);
      p.hline(box.xLeft, box.xRight, box.yTop - 2, kBlack);
    }
  }
}

void paint_menu(HWND hwnd) {
  Painter p(hwnd);
  switch (pm_window_id(hwnd)) {
    case FID_SYSMENU:
      paint_sysmenu(p);
      break;
    case FID_MINMAX:
      paint_minmax(p);
      break;
    default:
      p.fill(p.rect(), kPaleGray);
      p.bevel(p.rect(), true, 1);
      break;
  }
}

void paint_scrollbar(HWND hwnd) {
  Painter p(hwnd);
  MRESULT range = WinSendMsg(hwnd, SBM_QUERYRANGE, 0, 0);
  // Each half of the result is a 16-bit number, and the cast to SHORT restores its sign, so 0xFFFF
  // becomes -1 and not 65535.
  LONG first = static_cast<SHORT>(SHORT1FROMMR(range)),
       last = static_cast<SHORT>(SHORT2FROMMR(range));
  LONG pos = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(hwnd, SBM_QUERYPOS, 0, 0)));
  // Both ends of the range count, so 0 to 9 gives 10 positions, and with visible at 1 position 9
  // puts the thumb at the far end. A range with last <= first gives 1, which draws an empty
  // trough.
  LONG total = std::max<LONG>(0, last - first) + 1;
  if (pm_window_style(hwnd) & SBS_VERT)
    vertical_scroll_bar(p, p.rect(), pos - first, 1, total);
  else
    horizontal_scroll_bar(p, p.rect(), pos - first, 1, total);
}

void paint(HWND hwnd) {
  std::string name = class_of(hwnd);
  if (name == WC_FRAME)
    paint_frame(hwnd);
  else if (name == WC_TITLEBAR)
    paint_titlebar(hwnd);
  else if (name == WC_MENU)
    paint_menu(hwnd);
  else if (name == WC_SCROLLBAR)
    paint_scrollbar(hwnd);
  else
    WinSendMsg(hwnd, WM_PAINT, nullptr, nullptr);
}

// The id alone is not enough, since a window whose parent is no frame could use the same number.
bool is_frame_control(HWND hwnd) {
  USHORT id = pm_window_id(hwnd);
  return id >= FID_SYSMENU && id <= FID_HORZSCROLL &&
         class_of(WinQueryWindow(hwnd, QW_PARENT)) == WC_FRAME;
}

struct Box {
  double left, top, right, bottom;  // device coordinates
  bool empty() const { return right <= left || bottom <= top; }
};

// Boxes that don't meet give a reversed result, which empty() detects: 0 to 10 and 20 to 30 give
// left 20 and right 10.
Box intersect(const Box& a, const Box& b) {
  return Box{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
}

// Paints `hwnd`, whose top-left corner is at device (left, top), clipped to `clip`, then its
// visible children from the bottom of the z-order up.
void render_tree(cairo_t* cr, HWND hwnd, double left, double top, const Box& clip, int depth) {
  SWP swp{};
  if (!WinQueryWindowPos(hwnd, &swp) || depth > 64) return;
  Box self{left, top, left + swp.cx, top + swp.cy};
  Box visible = intersect(self, clip);
  // Children are clipped to this same area, so when it is empty the whole subtree can be skipped.
  if (visible.empty()) return;
  cairo_save(cr);
  cairo_rectangle(cr, visible.left, visible.top, visible.right - visible.left,
                  visible.bottom - visible.top);
  cairo_clip(cr);
  // The clip is in device coordinates and must be set before the origin moves to the window's
  // corner. The restore below undoes both, because the children get absolute positions too.
  cairo_translate(cr, left, top);
  {
    TargetScope scope(hwnd, cr);
    paint(hwnd);
  }
  cairo_restore(cr);
  // Bottom of the z-order first; a frame's own controls (title bar, menus, scroll bars)
  // last, so no dialog item that reaches into the title bar hides it.
  std::vector<HWND> children, frame_controls;
  HENUM henum = WinBeginEnumWindows(hwnd);
  for (HWND child; (child = WinGetNextWindow(henum)) != NULLHANDLE;)
    (is_frame_control(child) ? frame_controls : children).push_back(child);
  WinEndEnumWindows(henum);
  // The loop below runs backwards, so what is put in front here is painted last. With children A,
  // B and frame controls T, S, the list is T, S, A, B and the painting order B, A, S, T.
  children.insert(children.begin(), frame_controls.begin(), frame_controls.end());
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (!(pm_window_style(*it) & WS_VISIBLE)) continue;
    SWP child{};
    if (!WinQueryWindowPos(*it, &child)) continue;
    // PM measures y from the parent's bottom edge and cairo from the top. In a parent 100 high, a
    // child at y 10 with height 20 starts 70 below the parent's top.
    render_tree(cr, *it, left + child.x, top + (swp.cy - child.y - child.cy), visible, depth + 1);
  }
}

std::mutex g_stale_lock;
std::unordered_map<HWND, bool>& stale() {
  static auto* table = new std::unordered_map<HWND, bool>;
  return *table;
}

}  // namespace

bool needs_render(HWND top) {
  std::lock_guard lock(g_stale_lock);
  // find adds no entry for an unknown window, which counts as not stale.
  auto it = stale().find(top);
  return it != stale().end() && it->second;
}

void note_paint_outside_render(HWND hwnd) {
  HWND top = pm_top_level(hwnd);
  std::lock_guard lock(g_stale_lock);
  stale()[top] = true;
}

cairo_t* render_target(HWND hwnd) {
  std::lock_guard lock(g_targets_lock);
  auto it = targets().find(hwnd);
  return it == targets().end() ? nullptr : it->second;
}

cairo_surface_t* render_to_surface(HWND hwnd) {
  SWP swp{};
  if (!WinQueryWindowPos(hwnd, &swp) || swp.cx <= 0 || swp.cy <= 0) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, swp.cx, swp.cy);
  // cairo reports a failed creation through the status of the object it returns, not through a
  // null pointer, and that object must be destroyed as well.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, kPaleGray.r / 255.0, kPaleGray.g / 255.0, kPaleGray.b / 255.0);
  cairo_paint(cr);
  render_tree(cr, hwnd, 0, 0, Box{0, 0, static_cast<double>(swp.cx), static_cast<double>(swp.cy)},
              0);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

bool render_window(HWND top) {
  {
    std::lock_guard lock(g_stale_lock);
    // Cleared before drawing, so that a paint noted during the render sets the flag again.
    // Clearing it afterwards would lose that paint.
    stale()[top] = false;
  }
  // Drawn into a surface of its own first: the paints run on the windows' threads, and the
  // shared surface is locked only for the exchange.
  cairo_surface_t* surface = render_to_surface(top);
  if (!surface) return false;
  std::shared_ptr<WindowSurface> shared = pm_window_surface(top);
  if (!shared) {
    cairo_surface_destroy(surface);
    return false;
  }
  std::lock_guard lock(shared->lock);
  // The old surface is freed under the lock, so a reader that holds the lock can't lose it midway.
  if (shared->cairo_surface && shared->release_surface)
    shared->release_surface(shared->cairo_surface);
  shared->cairo_surface = surface;
  shared->release_surface = [](void* s) {
    cairo_surface_destroy(static_cast<cairo_surface_t*>(s));
  };
  // The size comes from the surface, because the window may have been resized since it was drawn.
  shared->width = cairo_image_surface_get_width(surface);
  shared->height = cairo_image_surface_get_height(surface);
  ++shared->generation;
  return true;
}

cairo_surface_t* rendered_surface(HWND top) {
  std::shared_ptr<WindowSurface> shared = pm_window_surface(top);
  return shared ? static_cast<cairo_surface_t*>(shared->cairo_surface) : nullptr;
}

bool write_window_png(HWND hwnd, const std::string& path) {
  cairo_surface_t* surface = render_to_surface(hwnd);
  if (!surface) return false;
  bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace pmsfx::gpi
