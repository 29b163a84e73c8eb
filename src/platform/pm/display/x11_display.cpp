// The X11 display: one X window per visible top-level PM window, a display thread that owns
// the connection, and the exchange with the PM threads.
//
// PM threads only record and wake (the display listener runs under the core's mutex); the
// display thread only asks (renders and window positions run on the window's own thread
// through pm_call_on_window_thread, input is posted), so neither ever waits for the other.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/pm/core/window_internal.h"
#include "platform/pm/display/display.h"
#include "platform/pm/display/input.h"
#include "platform/pm/gpi/fonts.h"
#include "platform/pm/gpi/render.h"

namespace pmsfx {
namespace {

// What the PM threads and the display thread exchange, under `m`.
struct Shared {
  std::mutex m;
  std::condition_variable settled_cv;
  int wake_read = -1;
  int wake_write = -1;
  bool wake_pending = false;
  bool open = false;
  bool stop = false;
  std::unordered_set<HWND> dirty;      // top-level windows whose look changed
  std::unordered_set<HWND> rendering;  // a render asked of the window's thread, not yet done
  std::unordered_set<HWND> rendered;   // renders done, not yet copied to X
  std::unordered_map<HWND, unsigned long> mapped;  // X windows on screen, for pm_display_x_window
  std::uint64_t settle_asked = 0;
  std::uint64_t settle_done = 0;
  bool claim_clipboard = false;     // the program copied: own X's CLIPBOARD
  std::vector<HWND> paste_targets;  // controls waiting for X's CLIPBOARD
};

Shared& shared() {
  static auto* s = new Shared;  // render calls may still run while the process exits
  return *s;
}

std::mutex g_open_lock;  // serialises open and close
std::thread* g_thread = nullptr;

void wake_locked(Shared& s) {
  if (s.wake_pending || s.wake_write < 0) return;
  s.wake_pending = true;
  char b = 1;
  if (write(s.wake_write, &b, 1) < 0) s.wake_pending = false;
}

// Called by the core with its mutex held.
void on_pm_change(HWND top) {
  Shared& s = shared();
  std::lock_guard lock(s.m);
  if (!s.open) return;
  if (top && top != HWND_DESKTOP && top != HWND_OBJECT) s.dirty.insert(top);
  wake_locked(s);
}

// The program's clipboard and X's: a copy makes the display own CLIPBOARD, a paste asks
// CLIPBOARD's owner for its text first.
void on_copied() {
  Shared& s = shared();
  std::lock_guard lock(s.m);
  if (!s.open) return;
  s.claim_clipboard = true;
  wake_locked(s);
}

bool on_paste(HWND target) {
  Shared& s = shared();
  std::lock_guard lock(s.m);
  if (!s.open) return false;
  s.paste_targets.push_back(target);
  wake_locked(s);
  return true;
}

void paste_into(HWND target) {
  pm_call_on_window_thread(target, [target] {
    if (WinIsWindow(0, target)) WinSendMsg(target, EM_PASTE, nullptr, nullptr);
  });
}

// Input reaches a window on its own thread, in the order it came, after the messages already
// posted there and before paints, as PM's input queue delivers it; whether the window takes
// input is decided then, as is the focus window that keys go to.
void deliver_input(HWND target, ULONG msg, MPARAM mp1, MPARAM mp2) {
  pm_call_on_window_thread(target, [=] {
    if (WinIsWindow(0, target) && display::accepts_input(target)) WinSendMsg(target, msg, mp1, mp2);
  });
}

void deliver_key(HWND top, MPARAM mp1, MPARAM mp2) {
  pm_call_on_window_thread(top, [=] {
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    HWND target = (focus && pm_top_level(focus) == top) ? focus : top;
    if (WinIsWindow(0, target) && display::accepts_input(target))
      WinSendMsg(target, WM_CHAR, mp1, mp2);
  });
}

int ignore_x_errors(Display*, XErrorEvent*) {
  // A window can go between a PM change and the request that follows it; such errors are
  // harmless and must not end the program, as Xlib's default handler would.
  return 0;
}

constexpr long kDoubleClickMs = 500;  // SV_DBLCLKTIME
constexpr int kDoubleClickSlop = 4;   // SV_CXDBLCLK

struct XWin {
  Window xid = 0;
  cairo_surface_t* surface = nullptr;
  LONG x = 0, y = 0, cx = 0, cy = 0;  // PM geometry last given to X
  std::string title;
  HWND owner = 0;
  bool viewable = false;
  std::deque<std::pair<int, int>> pending_sizes;  // sizes asked of X, not yet confirmed
  std::chrono::steady_clock::time_point last_render{};
};

constexpr std::chrono::milliseconds kFrameInterval{20};
constexpr std::chrono::milliseconds kPasteWait{2000};  // for CLIPBOARD's owner to answer

struct TopInfo {
  HWND hwnd = 0;
  SWP swp{};
  std::string title;
  HWND owner = 0;
};

class X11Display {
 public:
  explicit X11Display(Display* dpy) : dpy_(dpy) {
    screen_ = DefaultScreen(dpy_);
    root_ = RootWindow(dpy_, screen_);
    screen_cy_ = DisplayHeight(dpy_, screen_);
    wm_protocols_ = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    wm_delete_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
    net_wm_name_ = XInternAtom(dpy_, "_NET_WM_NAME", False);
    utf8_ = XInternAtom(dpy_, "UTF8_STRING", False);
    motif_hints_ = XInternAtom(dpy_, "_MOTIF_WM_HINTS", False);
    net_type_ = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False);
    net_type_dialog_ = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    net_type_normal_ = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    clipboard_ = XInternAtom(dpy_, "CLIPBOARD", False);
    targets_ = XInternAtom(dpy_, "TARGETS", False);
    text_ = XInternAtom(dpy_, "TEXT", False);
    paste_property_ = XInternAtom(dpy_, "PMSFX_PASTE", False);
    clip_window_ = XCreateSimpleWindow(dpy_, root_, 0, 0, 1, 1, 0, 0, 0);
  }

  void run();

 private:
  void handle_event(XEvent& ev);
  void reconcile();
  std::vector<TopInfo> visible_tops();
  void create(const TopInfo& t);
  void destroy(HWND top);
  void set_title(XWin& w, const std::string& title);
  void place(XWin& w, LONG x, LONG y, LONG cx, LONG cy);
  void request_render(HWND top);
  void copy(HWND top);
  bool settled();

  void clipboard_work();
  void answer_selection_request(const XSelectionRequestEvent& request);
  void take_pasted_text(const XSelectionEvent& ev);
  void finish_paste();

  void button_press(HWND top, XWin& w, const XButtonEvent& ev);
  void button_release(HWND top, XWin& w, const XButtonEvent& ev);
  void motion(HWND top, XWin& w, XMotionEvent& ev);
  void key_press(HWND top, XKeyEvent& ev);
  void configure(HWND top, XWin& w, const XConfigureEvent& ev);
  void activate(HWND top);

  LONG x_top(const XWin& w) const { return screen_cy_ - w.y - w.cy; }
  POINTL pm_point(const XWin& w, int x, int y) const { return POINTL{x, w.cy - 1 - y}; }

  Display* dpy_;
  int screen_ = 0;
  Window root_ = 0;
  LONG screen_cy_ = 768;
  Atom wm_protocols_, wm_delete_, net_wm_name_, utf8_, motif_hints_, net_type_, net_type_dialog_,
      net_type_normal_, clipboard_, targets_, text_, paste_property_;
  Window clip_window_ = 0;     // owns CLIPBOARD for the program and receives pasted text
  std::vector<HWND> pasting_;  // controls waiting for the text asked of CLIPBOARD's owner
  std::chrono::steady_clock::time_point paste_asked_{};
  std::unordered_map<HWND, XWin> wins_;
  std::unordered_map<Window, HWND> by_xid_;
  HWND last_active_ = 0;
  std::unordered_set<HWND> deferred_;  // changed, rendered again once the frame interval is up

  // The mouse: the window that took the last press gets the moves and the release, as PM's
  // capture does; a press on the title bar or the sizing border drags the window.
  HWND capture_ = 0;
  POINTL capture_offset_{};  // capture window's origin in its top-level window
  unsigned capture_button_ = 0;
  Time last_press_time_ = 0;
  HWND last_press_hwnd_ = 0;
  int last_press_x_ = 0, last_press_y_ = 0;
  bool last_was_double_ = false;
  enum class Drag { none, move, size } drag_ = Drag::none;
  int drag_root_x_ = 0, drag_root_y_ = 0;
  int drag_x_ = 0, drag_y_ = 0, drag_cx_ = 0, drag_cy_ = 0;  // X geometry at the press
  int drag_edges_ = 0;  // 1 left, 2 right, 4 top, 8 bottom (X's sense)
};

std::string frame_title(HWND top) { return pm_window_text(top); }

bool is_frame(HWND hwnd) {
  char name[8] = {};
  WinQueryClassName(hwnd, sizeof name, name);
  return std::string(name) == WC_FRAME;
}

std::vector<TopInfo> X11Display::visible_tops() {
  std::vector<TopInfo> tops;
  HENUM henum = WinBeginEnumWindows(HWND_DESKTOP);
  for (HWND h; (h = WinGetNextWindow(henum)) != NULLHANDLE;) {
    if (!(pm_window_style(h) & WS_VISIBLE)) continue;
    TopInfo t;
    t.hwnd = h;
    if (!WinQueryWindowPos(h, &t.swp) || t.swp.cx <= 0 || t.swp.cy <= 0) continue;
    t.title = frame_title(h);
    t.owner = WinQueryWindow(h, QW_OWNER);
    tops.push_back(std::move(t));
  }
  WinEndEnumWindows(henum);
  return tops;
}

void X11Display::set_title(XWin& w, const std::string& title) {
  w.title = title;
  XStoreName(dpy_, w.xid, title.c_str());
  XChangeProperty(dpy_, w.xid, net_wm_name_, utf8_, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()),
                  static_cast<int>(title.size()));
}

void X11Display::place(XWin& w, LONG x, LONG y, LONG cx, LONG cy) {
  bool sized = cx != w.cx || cy != w.cy;
  w.x = x;
  w.y = y;
  w.cx = cx;
  w.cy = cy;
  w.pending_sizes.emplace_back(static_cast<int>(cx), static_cast<int>(cy));
  XMoveResizeWindow(dpy_, w.xid, static_cast<int>(x), static_cast<int>(x_top(w)),
                    static_cast<unsigned>(cx), static_cast<unsigned>(cy));
  if (sized) cairo_xlib_surface_set_size(w.surface, static_cast<int>(cx), static_cast<int>(cy));
}

void X11Display::create(const TopInfo& t) {
  XWin& w = wins_[t.hwnd];
  w.x = t.swp.x;
  w.y = t.swp.y;
  w.cx = t.swp.cx;
  w.cy = t.swp.cy;
  w.owner = t.owner;
  XSetWindowAttributes attrs{};
  attrs.background_pixel = 0xCCCCCC;  // CLR_PALEGRAY until the first rendering arrives
  attrs.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                     ButtonMotionMask | KeyPressMask | FocusChangeMask;
  // A top-level window that is no frame (a combination box's dropped list) is a pop-up: the
  // window manager leaves it where PM put it.
  attrs.override_redirect = is_frame(t.hwnd) ? False : True;
  w.xid = XCreateWindow(dpy_, root_, static_cast<int>(w.x), static_cast<int>(x_top(w)),
                        static_cast<unsigned>(w.cx), static_cast<unsigned>(w.cy), 0, CopyFromParent,
                        InputOutput, CopyFromParent, CWBackPixel | CWEventMask | CWOverrideRedirect,
                        &attrs);
  by_xid_[w.xid] = t.hwnd;
  set_title(w, t.title);
  XClassHint class_hint{const_cast<char*>("pmsfx"), const_cast<char*>("Pmsfx")};
  XSetClassHint(dpy_, w.xid, &class_hint);
  XSizeHints size{};
  size.flags = USPosition | USSize;
  size.x = static_cast<int>(w.x);
  size.y = static_cast<int>(x_top(w));
  size.width = static_cast<int>(w.cx);
  size.height = static_cast<int>(w.cy);
  XSetWMNormalHints(dpy_, w.xid, &size);
  XWMHints wm{};
  wm.flags = InputHint | StateHint;
  wm.input = True;
  wm.initial_state = NormalState;
  XSetWMHints(dpy_, w.xid, &wm);
  XSetWMProtocols(dpy_, w.xid, &wm_delete_, 1);
  // The PM frame draws its own title bar and border: ask the window manager for none.
  long motif[5] = {2 /* decorations */, 0, 0, 0, 0};
  XChangeProperty(dpy_, w.xid, motif_hints_, motif_hints_, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(motif), 5);
  auto owner = wins_.find(t.owner);
  Atom type = net_type_normal_;
  if (owner != wins_.end() && owner->first != t.hwnd) {
    XSetTransientForHint(dpy_, w.xid, owner->second.xid);
    type = net_type_dialog_;
  }
  XChangeProperty(dpy_, w.xid, net_type_, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  w.surface = cairo_xlib_surface_create(dpy_, w.xid, DefaultVisual(dpy_, screen_),
                                        static_cast<int>(w.cx), static_cast<int>(w.cy));
  XMapRaised(dpy_, w.xid);
}

void X11Display::destroy(HWND top) {
  auto it = wins_.find(top);
  if (it == wins_.end()) return;
  if (capture_ && pm_top_level(capture_) == top) capture_ = 0;
  if (last_active_ == top) last_active_ = 0;
  cairo_surface_destroy(it->second.surface);
  by_xid_.erase(it->second.xid);
  XDestroyWindow(dpy_, it->second.xid);
  wins_.erase(it);
  Shared& s = shared();
  std::lock_guard lock(s.m);
  s.mapped.erase(top);
  s.rendering.erase(top);
  s.rendered.erase(top);
}

void X11Display::request_render(HWND top) {
  Shared& s = shared();
  {
    std::lock_guard lock(s.m);
    if (s.rendering.count(top)) {
      s.dirty.insert(top);  // again once the render under way is in
      return;
    }
    s.rendering.insert(top);
  }
  bool asked = pm_call_on_window_thread(top, [top] {
    gpi::render_window(top);
    Shared& sh = shared();
    std::lock_guard lock(sh.m);
    sh.rendering.erase(top);
    if (!sh.open) return;
    sh.rendered.insert(top);
    wake_locked(sh);
  });
  if (!asked) {
    std::lock_guard lock(s.m);
    s.rendering.erase(top);
  }
}

void X11Display::copy(HWND top) {
  auto it = wins_.find(top);
  if (it == wins_.end()) return;
  std::shared_ptr<WindowSurface> rendered = pm_window_surface(top);
  if (!rendered) return;
  std::lock_guard lock(rendered->lock);
  auto* image = static_cast<cairo_surface_t*>(rendered->cairo_surface);
  if (!image) return;
  cairo_t* cr = cairo_create(it->second.surface);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (rendered->width < it->second.cx || rendered->height < it->second.cy) {
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    cairo_paint(cr);
  }
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(it->second.surface);
}

bool X11Display::settled() {
  Shared& s = shared();
  std::lock_guard lock(s.m);
  if (!s.dirty.empty() || !s.rendered.empty() || !deferred_.empty()) return false;
  for (auto& [top, w] : wins_)
    if (!w.viewable || s.rendering.count(top)) return false;
  return true;
}

void X11Display::reconcile() {
  Shared& s = shared();
  std::unordered_set<HWND> dirty, rendered;
  {
    std::lock_guard lock(s.m);
    dirty.swap(s.dirty);
    rendered.swap(s.rendered);
  }
  dirty.insert(deferred_.begin(), deferred_.end());
  deferred_.clear();
  std::vector<TopInfo> tops = visible_tops();
  std::unordered_set<HWND> visible;
  for (const TopInfo& t : tops) visible.insert(t.hwnd);
  std::vector<HWND> gone;
  for (auto& [top, w] : wins_)
    if (!visible.count(top)) gone.push_back(top);
  for (HWND top : gone) destroy(top);
  // Bottom of PM's z-order first, so the newest windows end up on top.
  for (auto t = tops.rbegin(); t != tops.rend(); ++t) {
    auto it = wins_.find(t->hwnd);
    if (it == wins_.end()) {
      create(*t);
      dirty.insert(t->hwnd);
      continue;
    }
    XWin& w = it->second;
    if (t->swp.x != w.x || t->swp.y != w.y || t->swp.cx != w.cx || t->swp.cy != w.cy)
      place(w, t->swp.x, t->swp.y, t->swp.cx, t->swp.cy);
    if (t->title != w.title) set_title(w, t->title);
  }
  // A window that changes all the time (a progress slider) is rendered at most once a frame
  // interval: each render runs on the window's own thread, which has better things to do.
  const auto now = std::chrono::steady_clock::now();
  for (HWND top : dirty) {
    auto it = wins_.find(top);
    if (it == wins_.end()) continue;
    if (now - it->second.last_render < kFrameInterval) {
      deferred_.insert(top);
      continue;
    }
    it->second.last_render = now;
    request_render(top);
  }
  for (HWND top : rendered) copy(top);
  // Keyboard input goes where PM has made a window active.
  HWND active = WinQueryActiveWindow(HWND_DESKTOP);
  if (active != last_active_) {
    auto it = wins_.find(active);
    if (it != wins_.end() && it->second.viewable) {
      XRaiseWindow(dpy_, it->second.xid);
      XSetInputFocus(dpy_, it->second.xid, RevertToParent, CurrentTime);
      last_active_ = active;
    }
  }
}

void X11Display::activate(HWND top) {
  if (WinQueryActiveWindow(HWND_DESKTOP) == top) return;
  pm_call_on_window_thread(top, [top] {
    if (WinIsWindow(0, top)) WinSetActiveWindow(HWND_DESKTOP, top);
  });
}

void X11Display::button_press(HWND top, XWin& w, const XButtonEvent& ev) {
  POINTL at = pm_point(w, ev.x, ev.y);
  display::Hit hit = display::hit_test(top, at);
  if (!hit.hwnd) return;
  bool shift = ev.state & ShiftMask, ctrl = ev.state & ControlMask, alt = ev.state & Mod1Mask;
  if (ev.button == Button4 || ev.button == Button5) {
    // The wheel scrolls the list, container or multi-line edit under the pointer.
    for (HWND h = hit.hwnd; h && h != HWND_DESKTOP; h = WinQueryWindow(h, QW_PARENT)) {
      char name[8] = {};
      WinQueryClassName(h, sizeof name, name);
      std::string cls = name;
      if (cls == WC_LISTBOX || cls == WC_MLE || cls == WC_CONTAINER) {
        if (!display::accepts_input(h)) return;
        USHORT cmd = ev.button == Button4 ? SB_LINEUP : SB_LINEDOWN;
        for (int i = 0; i < 3; ++i)
          deliver_input(h, WM_VSCROLL, MPFROMSHORT(pm_window_id(h)), MPFROM2SHORT(0, cmd));
        return;
      }
      if (h == top) break;
    }
    return;
  }
  if (ev.button != Button1 && ev.button != Button3) return;
  if (!display::accepts_input(hit.hwnd)) {
    XBell(dpy_, 0);
    return;
  }
  // A pop-up takes the click without becoming the active window.
  if (is_frame(top)) {
    XSetInputFocus(dpy_, w.xid, RevertToParent, CurrentTime);
    activate(top);
  }
  ULONG msg = ev.button == Button1 ? WM_BUTTON1DOWN : WM_BUTTON2DOWN;
  bool same_place = std::abs(ev.x_root - last_press_x_) <= kDoubleClickSlop &&
                    std::abs(ev.y_root - last_press_y_) <= kDoubleClickSlop;
  if (ev.button == Button1 && !last_was_double_ && hit.hwnd == last_press_hwnd_ && same_place &&
      ev.time - last_press_time_ <= static_cast<Time>(kDoubleClickMs)) {
    msg = WM_BUTTON1DBLCLK;
    last_was_double_ = true;
  } else {
    last_was_double_ = false;
  }
  if (ev.button == Button1) {
    last_press_time_ = ev.time;
    last_press_hwnd_ = hit.hwnd;
    last_press_x_ = ev.x_root;
    last_press_y_ = ev.y_root;
  }
  capture_ = hit.hwnd;
  capture_button_ = ev.button;
  capture_offset_ = POINTL{at.x - hit.point.x, at.y - hit.point.y};
  // The title bar moves the window, a sizing border resizes it; both still hear the press.
  drag_ = Drag::none;
  if (ev.button == Button1 && msg == WM_BUTTON1DOWN) {
    ULONG style = pm_window_style(top);
    if (hit.hwnd != top && pm_window_id(hit.hwnd) == FID_TITLEBAR &&
        WinQueryWindow(hit.hwnd, QW_PARENT) == top) {
      drag_ = Drag::move;
    } else if (hit.hwnd == top && (style & FS_SIZEBORDER)) {
      const int edge = 6;
      drag_edges_ = (ev.x < edge ? 1 : 0) | (ev.x >= w.cx - edge ? 2 : 0) | (ev.y < edge ? 4 : 0) |
                    (ev.y >= w.cy - edge ? 8 : 0);
      if (drag_edges_) drag_ = Drag::size;
    }
    drag_root_x_ = ev.x_root;
    drag_root_y_ = ev.y_root;
    drag_x_ = static_cast<int>(w.x);
    drag_y_ = static_cast<int>(x_top(w));
    drag_cx_ = static_cast<int>(w.cx);
    drag_cy_ = static_cast<int>(w.cy);
  }
  deliver_input(hit.hwnd, msg, display::mouse_mp1(hit.point), display::mouse_mp2(shift, ctrl, alt));
}

void X11Display::button_release(HWND top, XWin& w, const XButtonEvent& ev) {
  if (ev.button != capture_button_ || !capture_) return;
  HWND target = capture_;
  capture_ = 0;
  drag_ = Drag::none;
  if (!WinIsWindow(0, target) || pm_top_level(target) != top) return;
  POINTL at = pm_point(w, ev.x, ev.y);
  POINTL local{at.x - capture_offset_.x, at.y - capture_offset_.y};
  bool shift = ev.state & ShiftMask, ctrl = ev.state & ControlMask, alt = ev.state & Mod1Mask;
  deliver_input(target, ev.button == Button1 ? WM_BUTTON1UP : WM_BUTTON2UP,
                display::mouse_mp1(local), display::mouse_mp2(shift, ctrl, alt));
}

void X11Display::motion(HWND top, XWin& w, XMotionEvent& ev) {
  // Only the newest position of a burst matters.
  while (XCheckTypedWindowEvent(dpy_, ev.window, MotionNotify, reinterpret_cast<XEvent*>(&ev))) {
  }
  if (drag_ == Drag::move) {
    XMoveWindow(dpy_, w.xid, drag_x_ + ev.x_root - drag_root_x_,
                drag_y_ + ev.y_root - drag_root_y_);
    return;
  }
  if (drag_ == Drag::size) {
    int dx = ev.x_root - drag_root_x_, dy = ev.y_root - drag_root_y_;
    int x = drag_x_, y = drag_y_, cx = drag_cx_, cy = drag_cy_;
    if (drag_edges_ & 1) x += dx, cx -= dx;
    if (drag_edges_ & 2) cx += dx;
    if (drag_edges_ & 8) y += dy, cy -= dy;
    if (drag_edges_ & 4) cy += dy;
    XMoveResizeWindow(dpy_, w.xid, x, y, static_cast<unsigned>(std::max(cx, 40)),
                      static_cast<unsigned>(std::max(cy, 40)));
    return;
  }
  if (!capture_ || !WinIsWindow(0, capture_) || pm_top_level(capture_) != top) return;
  POINTL at = pm_point(w, ev.x, ev.y);
  POINTL local{at.x - capture_offset_.x, at.y - capture_offset_.y};
  bool shift = ev.state & ShiftMask, ctrl = ev.state & ControlMask, alt = ev.state & Mod1Mask;
  deliver_input(capture_, WM_MOUSEMOVE, display::mouse_mp1(local),
                display::mouse_mp2(shift, ctrl, alt));
}

void X11Display::key_press(HWND top, XKeyEvent& ev) {
  char text[8] = {};
  KeySym keysym = NoSymbol;
  int n = XLookupString(&ev, text, sizeof text, &keysym, nullptr);
  display::KeyStroke key;
  key.keysym = keysym;
  key.shift = ev.state & ShiftMask;
  key.ctrl = ev.state & ControlMask;
  key.alt = ev.state & Mod1Mask;
  key.ch = n == 1 ? static_cast<unsigned char>(text[0]) : 0;
  key.scan = static_cast<unsigned char>(ev.keycode > 8 ? ev.keycode - 8 : 0);
  std::optional<display::CharMessage> m = display::char_message(key);
  if (!m) return;
  // PM gives keys to the focus window; a window without one inside hears them itself.
  deliver_key(top, m->mp1, m->mp2);
}

void X11Display::configure(HWND top, XWin& w, const XConfigureEvent& ev) {
  // Our own requests come back as they were asked; anything else is the window manager's or
  // the user's doing, and PM hears of it as a WinSetWindowPos on the window's own thread.
  auto& pending = w.pending_sizes;
  auto match = std::find(pending.begin(), pending.end(), std::make_pair(ev.width, ev.height));
  if (match != pending.end()) {
    pending.erase(pending.begin(), match + 1);
    return;
  }
  if (!pending.empty()) {
    pending.clear();  // the window manager changed our request; take its next word
    return;
  }
  int root_x = ev.x, root_y = ev.y;
  if (!ev.send_event) {
    Window child;
    XTranslateCoordinates(dpy_, w.xid, root_, 0, 0, &root_x, &root_y, &child);
  }
  LONG cx = ev.width, cy = ev.height;
  LONG x = root_x, y = screen_cy_ - root_y - cy;
  if (cx == w.cx && cy == w.cy && x == w.x && y == w.y) return;
  bool sized = cx != w.cx || cy != w.cy;
  w.x = x;
  w.y = y;
  w.cx = cx;
  w.cy = cy;
  if (sized) cairo_xlib_surface_set_size(w.surface, static_cast<int>(cx), static_cast<int>(cy));
  ULONG fl = SWP_MOVE | (sized ? SWP_SIZE : 0);
  pm_call_on_window_thread(top, [=] {
    if (WinIsWindow(0, top)) WinSetWindowPos(top, 0, x, y, cx, cy, fl);
  });
}

void X11Display::clipboard_work() {
  Shared& s = shared();
  bool claim;
  std::vector<HWND> targets;
  {
    std::lock_guard lock(s.m);
    claim = s.claim_clipboard;
    s.claim_clipboard = false;
    targets.swap(s.paste_targets);
  }
  if (claim) XSetSelectionOwner(dpy_, clipboard_, clip_window_, CurrentTime);
  if (!pasting_.empty() && std::chrono::steady_clock::now() - paste_asked_ > kPasteWait)
    finish_paste();  // the owner never answered: the program's own text it is
  if (targets.empty()) return;
  Window owner = XGetSelectionOwner(dpy_, clipboard_);
  if (owner == None || owner == clip_window_) {
    for (HWND t : targets) paste_into(t);
    return;
  }
  if (pasting_.empty()) {
    XConvertSelection(dpy_, clipboard_, utf8_, paste_property_, clip_window_, CurrentTime);
    paste_asked_ = std::chrono::steady_clock::now();
  }
  pasting_.insert(pasting_.end(), targets.begin(), targets.end());
}

void X11Display::finish_paste() {
  for (HWND t : pasting_) paste_into(t);
  pasting_.clear();
}

void X11Display::answer_selection_request(const XSelectionRequestEvent& request) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;
  Atom property = request.property != None ? request.property : request.target;
  if (request.selection == clipboard_) {
    if (request.target == targets_) {
      Atom offered[] = {targets_, utf8_, text_, XA_STRING};
      XChangeProperty(dpy_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(offered), 4);
      reply.xselection.property = property;
    } else if (request.target == utf8_ || request.target == text_ || request.target == XA_STRING) {
      std::string text = gpi::to_utf8(pm_clipboard_text());
      if (request.target == XA_STRING) text = gpi::utf8_to_latin1(text);
      XChangeProperty(dpy_, request.requestor, property,
                      request.target == XA_STRING ? XA_STRING : utf8_, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
      reply.xselection.property = property;
    }
  }
  XSendEvent(dpy_, request.requestor, False, NoEventMask, &reply);
}

void X11Display::take_pasted_text(const XSelectionEvent& ev) {
  if (ev.property != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy_, clip_window_, ev.property, 0, 1 << 20, True, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        data && format == 8) {
      std::string bytes(reinterpret_cast<char*>(data), count);
      pm_clipboard_store(gpi::to_code_page(type == XA_STRING ? gpi::latin1_to_utf8(bytes) : bytes));
    }
    if (data) XFree(data);
  }
  finish_paste();
}

void X11Display::handle_event(XEvent& ev) {
  if (ev.xany.window == clip_window_) {
    if (ev.type == SelectionRequest) answer_selection_request(ev.xselectionrequest);
    if (ev.type == SelectionNotify) take_pasted_text(ev.xselection);
    return;
  }
  if (ev.type == SelectionRequest) {
    answer_selection_request(ev.xselectionrequest);
    return;
  }
  auto found = by_xid_.find(ev.xany.window);
  if (found == by_xid_.end()) return;
  HWND top = found->second;
  XWin& w = wins_[top];
  switch (ev.type) {
    case Expose:
      if (ev.xexpose.count == 0) copy(top);
      break;
    case MapNotify: {
      w.viewable = true;
      last_active_ = 0;  // focus can be given now
      Shared& s = shared();
      std::lock_guard lock(s.m);
      s.mapped[top] = w.xid;
      break;
    }
    case UnmapNotify: {
      w.viewable = false;
      Shared& s = shared();
      std::lock_guard lock(s.m);
      s.mapped.erase(top);
      break;
    }
    case ConfigureNotify:
      configure(top, w, ev.xconfigure);
      break;
    case ButtonPress:
      button_press(top, w, ev.xbutton);
      break;
    case ButtonRelease:
      button_release(top, w, ev.xbutton);
      break;
    case MotionNotify:
      motion(top, w, ev.xmotion);
      break;
    case KeyPress:
      key_press(top, ev.xkey);
      break;
    case ClientMessage:
      if (ev.xclient.message_type == wm_protocols_ &&
          static_cast<Atom>(ev.xclient.data.l[0]) == wm_delete_)
        pm_call_on_window_thread(top, [top] {
          // As the system menu's Close does: posted, and only while the window takes input.
          if (WinIsWindow(0, top) && display::accepts_input(top))
            WinPostMsg(top, WM_CLOSE, nullptr, nullptr);
        });
      break;
    default:
      break;
  }
}

void X11Display::run() {
  Shared& s = shared();
  int wake_fd;
  {
    std::lock_guard lock(s.m);
    wake_fd = s.wake_read;
  }
  for (;;) {
    while (XPending(dpy_)) {
      XEvent ev;
      XNextEvent(dpy_, &ev);
      handle_event(ev);
    }
    std::uint64_t asked;
    {
      std::lock_guard lock(s.m);
      if (s.stop) break;
      asked = s.settle_asked;
    }
    reconcile();
    clipboard_work();
    if (asked > 0)
      XSync(dpy_, False);
    else
      XFlush(dpy_);
    if (XPending(dpy_)) continue;
    if (settled()) {
      std::lock_guard lock(s.m);
      if (s.settle_done < asked) {
        s.settle_done = asked;
        s.settled_cv.notify_all();
      }
    }
    pollfd fds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {wake_fd, POLLIN, 0}};
    poll(fds, 2,
         deferred_.empty() && pasting_.empty() ? -1 : static_cast<int>(kFrameInterval.count()));
    if (fds[1].revents & POLLIN) {
      char buf[64];
      std::lock_guard lock(s.m);
      while (read(wake_fd, buf, sizeof buf) > 0) {
      }
      s.wake_pending = false;
    }
  }
  std::vector<HWND> all;
  for (auto& [top, w] : wins_) all.push_back(top);
  for (HWND top : all) destroy(top);
  finish_paste();
  XDestroyWindow(dpy_, clip_window_);
  XCloseDisplay(dpy_);
}

}  // namespace

bool pm_display_open_x11(std::string& reason, const char* display_name) {
  std::lock_guard open_lock(g_open_lock);
  Shared& s = shared();
  {
    std::lock_guard lock(s.m);
    if (s.open) return true;
  }
  XInitThreads();
  XSetErrorHandler(&ignore_x_errors);
  const char* name = display_name && *display_name ? display_name : nullptr;
  Display* dpy = XOpenDisplay(name);
  if (!dpy) {
    const char* shown = name ? name : std::getenv("DISPLAY");
    reason = shown && *shown ? "cannot open X display \"" + std::string(shown) + "\""
                             : std::string("no X display named (DISPLAY is not set)");
    return false;
  }
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    XCloseDisplay(dpy);
    reason = "cannot create the display thread's wake-up pipe";
    return false;
  }
  int screen = DefaultScreen(dpy);
  pm_set_screen_size(DisplayWidth(dpy, screen), DisplayHeight(dpy, screen));
  pm_set_headless(false);
  {
    std::lock_guard lock(s.m);
    s.wake_read = fds[0];
    s.wake_write = fds[1];
    s.wake_pending = false;
    s.stop = false;
    s.open = true;
    s.dirty.clear();
    s.rendering.clear();
    s.rendered.clear();
    s.mapped.clear();
    s.claim_clipboard = false;
    s.paste_targets.clear();
  }
  pm_set_display_listener(&on_pm_change);
  pm_set_clipboard_bridge(ClipboardBridge{&on_copied, &on_paste});
  g_thread = new std::thread([dpy] {
    X11Display display(dpy);
    display.run();
  });
  static std::once_flag at_exit;
  std::call_once(at_exit, [] { std::atexit([] { pm_display_close(); }); });
  return true;
}

void pm_display_close() {
  std::lock_guard open_lock(g_open_lock);
  Shared& s = shared();
  {
    std::lock_guard lock(s.m);
    if (!s.open) return;
    s.stop = true;
    wake_locked(s);
  }
  pm_set_display_listener(nullptr);
  pm_set_clipboard_bridge({});
  g_thread->join();
  delete g_thread;
  g_thread = nullptr;
  std::lock_guard lock(s.m);
  close(s.wake_read);
  close(s.wake_write);
  s.wake_read = s.wake_write = -1;
  s.open = false;
  s.mapped.clear();
  s.dirty.clear();
  s.rendered.clear();
  s.settle_done = s.settle_asked;
  s.settled_cv.notify_all();
}

bool pm_display_open() {
  Shared& s = shared();
  std::lock_guard lock(s.m);
  return s.open;
}

unsigned long pm_display_x_window(HWND top) {
  Shared& s = shared();
  std::lock_guard lock(s.m);
  auto it = s.mapped.find(top);
  return it == s.mapped.end() ? 0 : it->second;
}

bool pm_display_wait_settled(long timeout_ms) {
  Shared& s = shared();
  std::unique_lock lock(s.m);
  if (!s.open) return false;
  std::uint64_t ticket = ++s.settle_asked;
  wake_locked(s);
  bool done = s.settled_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                    [&] { return s.settle_done >= ticket || !s.open; });
  return done && s.open;
}

}  // namespace pmsfx
