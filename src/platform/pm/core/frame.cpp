// The frame class "#1": frame controls per creation flags, layout of the client, and the
// routing that makes a frame and its client act as one top-level window. Also the minimal
// title bar, menu and scroll bar classes the frame builds from.
#include <algorithm>

#include "platform/pm/core/keyboard.h"
#include "platform/pm/core/state.h"

using namespace pmsfx::pmcore;

namespace pmsfx::pmcore {
namespace {

// Turns a frame window and its client into one top-level window. WinCreateStdWindow creates the
// frame, whose WM_CREATE adds the controls the flags ask for, then the client, icon and position;
// format_frame lays everything out again on each size or format message. Title bar, menu buttons
// and system keys do not change the frame themselves but post WM_SYSCOMMAND to it, and frame_proc
// carries the command out. Window records are read and written under g().m, and parts find each
// other by their FID_ ids.
constexpr LONG kTitleHeight = 20;

MRESULT EXPENTRY titlebar_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_BUTTON1DBLCLK: {
      HWND frame = WinQueryWindow(hwnd, QW_OWNER);
      // The double click toggles: a maximised frame is asked to restore, any other to maximise.
      ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
      WinPostMsg(frame, WM_SYSCOMMAND,
                 MPFROMSHORT((style & WS_MAXIMIZED) ? SC_RESTORE : SC_MAXIMIZE),
                 MPFROM2SHORT(CMDSRC_OTHER, TRUE));
      return nullptr;
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

MRESULT EXPENTRY plain_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Posted, not sent, so the mouse or key handler that asked has returned before the frame closes or
// changes size.
void post_syscommand(HWND frame, USHORT command) {
  WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(command), MPFROM2SHORT(CMDSRC_MENU, TRUE));
}

// The system menu and the min/max buttons as the mouse uses them: a double click on the
// system menu closes the window; the min/max buttons (one square each, as painted) minimise
// (or hide), and maximise or restore.
MRESULT EXPENTRY menu_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const HWND frame = WinQueryWindow(hwnd, QW_PARENT);
  const USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
  if (id == FID_SYSMENU && msg == WM_BUTTON1DBLCLK) {
    post_syscommand(frame, SC_CLOSE);
    return MRFROMLONG(TRUE);
  }
  if (id == FID_MINMAX && msg == WM_BUTTON1DOWN) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    // On a minimised frame this control has no size, so the height is held at 1 or more to keep
    // the divisions below valid.
    const LONG h = std::max<LONG>(1, swp.cy);
    const LONG count = std::max<LONG>(1, swp.cx / h);
    // At the 40 x 20 that format_frame gives it, the control has two squares: x = 5 falls in
    // square 0 and minimises, x = 25 falls in square 1 and maximises or restores. A position past
    // the right edge counts as the last square.
    const LONG square = std::min<LONG>(count - 1, static_cast<SHORT>(SHORT1FROMMP(mp1)) / h);
    const ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
    // A control with room for one square only has no maximise part, so a click there minimises or
    // restores.
    if (count > 1 && square == count - 1)
      post_syscommand(frame, (style & WS_MAXIMIZED) ? SC_RESTORE : SC_MAXIMIZE);
    else
      post_syscommand(frame, (style & WS_MINIMIZED) ? SC_RESTORE : SC_MINIMIZE);
    return MRFROMLONG(TRUE);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The frame's own keys, as PM's system menu accelerators give them: Alt+F4 closes, Alt+F5
// restores, Alt+F9 minimises and Alt+F10 maximises.
bool frame_system_key(HWND frame, MPARAM mp1, MPARAM mp2) {
  const USHORT flags = SHORT1FROMMP(mp1);
  // Releases are ignored, or letting go of the key would run the command a second time.
  if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY) || !(flags & KC_ALT)) return false;
  switch (SHORT2FROMMP(mp2)) {
    case VK_F4:
      post_syscommand(frame, SC_CLOSE);
      return true;
    case VK_F5:
      post_syscommand(frame, SC_RESTORE);
      return true;
    case VK_F9:
      post_syscommand(frame, SC_MINIMIZE);
      return true;
    case VK_F10:
      post_syscommand(frame, SC_MAXIMIZE);
      return true;
    default:
      return false;
  }
}

HWND client_of(HWND frame) { return WinWindowFromID(frame, FID_CLIENT); }

// Where notifications for a frame go: its client, else its own owner (a box window passes
// what its controls tell it up towards the top-level frame).
HWND forward_target(HWND frame) {
  if (HWND client = client_of(frame)) return client;
  HWND owner = WinQueryWindow(frame, QW_OWNER);
  // A frame that owns itself would send to itself without end, and the desktop and object windows
  // take no notifications; 0 tells the caller to drop the message.
  if (owner == frame || owner == HWND_DESKTOP || owner == HWND_OBJECT) return 0;
  return owner;
}

// The controls start without size or place and get both from format_frame. The frame is parent and
// owner of each: menu_proc reaches it as the parent, titlebar_proc as the owner. The menu bar,
// system menu and min/max buttons share one class, so the id alone tells menu_proc which it is.
void create_frame_controls(HWND frame, ULONG flags) {
  if (flags & FCF_SYSMENU)
    WinCreateWindow(frame, WC_MENU, nullptr, WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_SYSMENU,
                    nullptr, nullptr);
  if (flags & FCF_TITLEBAR) {
    std::string title = pm_window_text(frame);
    WinCreateWindow(frame, WC_TITLEBAR, title.c_str(), WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP,
                    FID_TITLEBAR, nullptr, nullptr);
  }
  // One control stands for all three buttons, however many of the flags are set.
  if (flags & (FCF_MINBUTTON | FCF_MAXBUTTON | FCF_HIDEBUTTON))
    WinCreateWindow(frame, WC_MENU, nullptr, WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_MINMAX,
                    nullptr, nullptr);
  if (flags & FCF_MENU)
    WinCreateWindow(frame, WC_MENU, nullptr, WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_MENU,
                    nullptr, nullptr);
  if (flags & FCF_VERTSCROLL)
    WinCreateWindow(frame, WC_SCROLLBAR, nullptr, WS_VISIBLE | 1, 0, 0, 0, 0, frame, HWND_TOP,
                    FID_VERTSCROLL, nullptr, nullptr);
  if (flags & FCF_HORZSCROLL)
    WinCreateWindow(frame, WC_SCROLLBAR, nullptr, WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP,
                    FID_HORZSCROLL, nullptr, nullptr);
}

ULONG frame_style_from_flags(ULONG flags) {
  ULONG fs = 0;
  // The borders exclude one another, and the widest requested one wins: with FCF_SIZEBORDER and
  // FCF_BORDER both set, only FS_SIZEBORDER is added.
  if (flags & FCF_SIZEBORDER)
    fs |= FS_SIZEBORDER;
  else if (flags & FCF_DLGBORDER)
    fs |= FS_DLGBORDER;
  else if (flags & FCF_BORDER)
    fs |= FS_BORDER;
  if (flags & FCF_SYSMODAL) fs |= FS_SYSMODAL;
  if (flags & FCF_TASKLIST) fs |= FS_TASKLIST;
  if (flags & FCF_SHELLPOSITION) fs |= FS_SHELLPOSITION;
  if (flags & FCF_ICON) fs |= FS_ICON;
  if (flags & FCF_NOMOVEWITHOWNER) fs |= FS_NOMOVEWITHOWNER;
  return fs;
}

// Places the frame controls and the client inside the frame's borders.
void format_frame(HWND frame) {
  // The frame's measurements are copied out under the lock, so the placing below works from one
  // consistent set and does not hold the lock while it moves windows.
  LONG cx = 0, cy = 0, b = 0;
  bool minimized = false;
  {
    std::lock_guard lock(g().m);
    Window* w = find_locked(frame);
    // Only frames created with a FRAMECDATA are laid out; others keep their children where they
    // were put.
    if (!w || !w->std_frame) return;
    cx = w->cx;
    cy = w->cy;
    b = frame_border_locked(w);
    minimized = (w->style & WS_MINIMIZED) != 0;
  }
  const ULONG fl = SWP_MOVE | SWP_SIZE;
  HWND sys = WinWindowFromID(frame, FID_SYSMENU);
  HWND title = WinWindowFromID(frame, FID_TITLEBAR);
  HWND minmax = WinWindowFromID(frame, FID_MINMAX);
  HWND menu = WinWindowFromID(frame, FID_MENU);
  HWND vscroll = WinWindowFromID(frame, FID_VERTSCROLL);
  HWND hscroll = WinWindowFromID(frame, FID_HORZSCROLL);
  // The title row exists if at least one of its three controls does. Example: a 300 x 200 frame
  // with a border of 4 has its row at y = 200 - 4 - 20 = 176. The system menu takes x 4 to 24, the
  // min/max buttons 256 to 296, and the title bar the 232 pixels between.
  const LONG th = (sys || title || minmax) ? kTitleHeight : 0;
  const LONG top = cy - b - th;
  LONG left = b, right = cx - b;
  if (sys) {
    WinSetWindowPos(sys, 0, left, top, th, th, fl);
    left += th;
  }
  if (minmax) {
    LONG w = 2 * th;
    WinSetWindowPos(minmax, 0, right - w, top, w, th, fl);
    right -= w;
  }
  // What remains between the two sides can be negative in a very narrow frame, so the width stops
  // at 0, as the other computed sizes do.
  if (title) WinSetWindowPos(title, 0, left, top, std::max<LONG>(right - left, 0), th, fl);
  LONG client_top = top;
  if (menu) {
    WinSetWindowPos(menu, 0, b, top - kTitleHeight, std::max<LONG>(cx - 2 * b, 0), kTitleHeight,
                    fl);
    client_top -= kTitleHeight;
  }
  LONG client_left = b, client_bottom = b, client_right = cx - b;
  // The vertical bar is placed first at full height and narrows the client area; the horizontal
  // bar then spans only the narrowed width, so the two do not overlap in the corner. In the 300 x
  // 200 example with a menu and both bars, the client gets x 4 to 280 and y 20 to 156.
  if (vscroll) {
    WinSetWindowPos(vscroll, 0, client_right - 16, client_bottom, 16,
                    std::max<LONG>(client_top - client_bottom, 0), fl);
    client_right -= 16;
  }
  if (hscroll) {
    WinSetWindowPos(hscroll, 0, client_left, client_bottom,
                    std::max<LONG>(client_right - client_left, 0), 16, fl);
    client_bottom += 16;
  }
  if (minimized) {
    // A minimised frame is its icon: the frame controls take no room then.
    for (HWND control : {sys, title, minmax, menu, vscroll, hscroll})
      if (control) WinSetWindowPos(control, 0, 0, 0, 0, 0, fl);
  }
  // Handled last because the menu and scroll bars above have by now taken their share of the area.
  if (HWND client = client_of(frame)) {
    if (minimized)
      WinSetWindowPos(client, 0, b, b, 0, 0, fl);
    else
      WinSetWindowPos(client, 0, client_left, client_bottom,
                      std::max<LONG>(client_right - client_left, 0),
                      std::max<LONG>(client_top - client_bottom, 0), fl);
  }
}

}  // namespace

// Reads the window record directly, so it is called with g().m held, as format_frame does. Windows
// of other classes have no border, and with several FS_ bits set the widest counts.
LONG frame_border_locked(const Window* frame) {
  if (!frame || frame->cls->name != WC_FRAME) return 0;
  if (frame->style & FS_SIZEBORDER) return 4;
  if (frame->style & FS_DLGBORDER) return 3;
  if (frame->style & FS_BORDER) return 1;
  return 0;
}

MRESULT EXPENTRY frame_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      auto* fcd = static_cast<PFRAMECDATA>(mp1);
      // Without a FRAMECDATA the frame gets no controls and std_frame stays unset, so format_frame
      // later leaves it alone.
      if (!fcd) return nullptr;
      {
        std::lock_guard lock(g().m);
        Window* w = find_locked(hwnd);
        if (!w) return nullptr;
        w->std_frame = true;
        w->frame_flags = fcd->flCreateFlags;
        // Added to the style the caller gave, because frame_border_locked reads the border from
        // the style and not from the creation flags.
        w->style |= frame_style_from_flags(fcd->flCreateFlags);
      }
      // Called after the block above has released the lock, since each control's creation runs
      // further window code.
      create_frame_controls(hwnd, fcd->flCreateFlags);
      return nullptr;
    }
    case WM_SIZE:
    case WM_FORMATFRAME:
    case WM_UPDATEFRAME:
      format_frame(hwnd);
      return nullptr;
    case WM_COMMAND:
    case WM_CONTROL:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_CONTROLPOINTER:
    case WM_HELP: {
      // Owner chains are the program's to build; a loop in one must not recurse forever.
      thread_local int depth = 0;
      HWND target = forward_target(hwnd);
      if (!target || depth > 32) return nullptr;
      ++depth;
      // The target's answer goes back to the sender, which matters for messages such as
      // WM_DRAWITEM and WM_MEASUREITEM whose result the control uses.
      MRESULT r = WinSendMsg(target, msg, mp1, mp2);
      --depth;
      return r;
    }
    case WM_BUTTON1DBLCLK:
      // A double click on a minimised window's icon restores it.
      if (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED) {
        post_syscommand(hwnd, SC_RESTORE);
        return MRFROMLONG(TRUE);
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    // Only a frame that lies directly on the desktop and has a client handles keys itself; an
    // inner frame leaves them to the default processing, which passes them up the owner chain.
    case WM_CHAR:
      // A page: its system keys, then the dialog manager's (focus, radio groups, Enter,
      // mnemonics) over its controls in the order they were packed.
      if (WinQueryWindow(hwnd, QW_PARENT) == HWND_DESKTOP && client_of(hwnd) &&
          (frame_system_key(hwnd, mp1, mp2) || dialog_key(hwnd, mp1, mp2, FocusOrder::page, true)))
        return MRFROMLONG(TRUE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_CLOSE: {
      // The client decides whether to close. Without one, the default processing posts WM_QUIT,
      // which ends the message loop.
      if (HWND client = client_of(hwnd)) return WinSendMsg(client, WM_CLOSE, mp1, mp2);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_SYSCOMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case SC_CLOSE:
          // Goes through WM_CLOSE, so the system menu and Alt+F4 give the client the same say as
          // any other close request.
          WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
          break;
        case SC_MAXIMIZE:
          WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_ZORDER);
          break;
        case SC_MINIMIZE:
          WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_MINIMIZE);
          break;
        case SC_RESTORE:
          WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_RESTORE);
          break;
        default:
          break;
      }
      return nullptr;
    case WM_SETICON: {
      std::lock_guard lock(g().m);
      // Only the handle is kept; the pointer stays with whoever loaded it and must exist as long
      // as the frame shows it.
      if (Window* w = find_locked(hwnd)) w->icon = static_cast<HPOINTER>(LONGFROMMP(mp1));
      return MRFROMLONG(TRUE);
    }
    case WM_QUERYICON: {
      std::lock_guard lock(g().m);
      Window* w = find_locked(hwnd);
      return MRFROMLONG(w ? w->icon : 0);
    }
    case WM_SETWINDOWPARAMS: {
      auto* wp = static_cast<PWNDPARAMS>(mp1);
      // The title bar is a window with a text of its own, so the frame's new text has to be copied
      // to it. The core has stored that text before this message arrives, which is why it is read
      // back from the window.
      if (wp && (wp->fsStatus & WPM_TEXT))
        if (HWND title = WinWindowFromID(hwnd, FID_TITLEBAR))
          WinSetWindowText(title, pm_window_text(hwnd).c_str());
      return MRFROMLONG(TRUE);
    }
    default:
      if (msg >= WM_USER) {
        // The program's own messages to a top-level window are meant for its client.
        HWND client = client_of(hwnd);
        // Without a client such a message is dropped and answered with null.
        return client ? WinSendMsg(client, msg, mp1, mp2) : nullptr;
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

void register_core_classes() {
  pm_register_system_class(WC_FRAME, frame_proc, CS_FRAME, 4);
  pm_register_system_class(WC_TITLEBAR, titlebar_proc, 0, 4);
  pm_register_system_class(WC_MENU, menu_proc, 0, 4);
  pm_register_system_class(WC_SCROLLBAR, plain_proc, 0, 4);
}

}  // namespace pmsfx::pmcore

HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags,
                                 PCSZ pszClientClass, PCSZ pszTitle, ULONG flStyleClient,
                                 HMODULE hmod, ULONG idResources, PHWND phwndClient) {
  static std::uint32_t cascade = 0;
  // Cleared first, so each failure below leaves the caller with a client handle of 0.
  if (phwndClient) *phwndClient = 0;
  ULONG flags = pflCreateFlags ? *pflCreateFlags : 0;
  FRAMECDATA fcd{sizeof(FRAMECDATA), flags, hmod, static_cast<USHORT>(idResources)};
  // These bits are held back because the frame still has no client and no position; they are
  // applied at the end, and the window first appears complete.
  const ULONG later = WS_VISIBLE | WS_MAXIMIZED | WS_MINIMIZED;  // applied once it is built
  HWND frame = WinCreateWindow(hwndParent, WC_FRAME, pszTitle, flStyle & ~later, 0, 0, 0, 0, 0,
                               HWND_TOP, idResources, &fcd, nullptr);
  if (!frame) return 0;
  HWND client = 0;
  if (pszClientClass && *pszClientClass) {
    // The id FID_CLIENT is what client_of searches for; without it the routing and layout would
    // not find the client. It can be visible from the start, because the frame around it is still
    // hidden.
    client = WinCreateWindow(frame, pszClientClass, nullptr, flStyleClient | WS_VISIBLE, 0, 0, 0, 0,
                             frame, HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
    if (!client) {
      // A frame without the client it was asked for is of no use to the caller, so it is taken
      // down again with its controls.
      WinDestroyWindow(frame);
      return 0;
    }
  }
  if (flags & FCF_ICON) {
    // If there is no pointer resource with this id, the frame simply keeps no icon and creation
    // goes on.
    if (HPOINTER icon = WinLoadPointer(HWND_DESKTOP, hmod, idResources))
      WinSendMsg(frame, WM_SETICON, MPFROMLONG(icon), nullptr);
  }
  if (flags & FCF_SHELLPOSITION) {
    // A shell-chosen place: cascaded from the upper left, three quarters of the screen.
    LONG sx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG sy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    LONG step;
    {
      std::lock_guard lock(g().m);
      // The counter is shared by all threads, hence the lock. Steps run 0, 24, up to 168, and the
      // ninth window starts again at 0.
      step = static_cast<LONG>(cascade++ % 8) * 24;
    }
    LONG cx = sx * 3 / 4, cy = sy * 3 / 4;
    // The origin is the bottom left, so each step right must lower y to move down. On a 1024 x 768
    // screen the size is 768 x 576; the first window lies at (16, 176) and the second at (40,
    // 152).
    WinSetWindowPos(frame, 0, 16 + step, sy - cy - 16 - step, cx, cy, SWP_MOVE | SWP_SIZE);
  }
  // Comes after the placing, so the frame already has its normal position and size when it is
  // maximised or minimised. If both bits are set, maximising wins.
  if (flStyle & WS_MAXIMIZED)
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_ZORDER);
  else if (flStyle & WS_MINIMIZED)
    WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MINIMIZE);
  if (flStyle & WS_VISIBLE) WinShowWindow(frame, TRUE);
  if (phwndClient) *phwndClient = client;
  return frame;
}
