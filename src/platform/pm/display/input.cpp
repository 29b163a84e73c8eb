#include "platform/pm/display/input.h"

#include <X11/keysym.h>

#include <string>
#include <vector>

#include "platform/pm/core/window_internal.h"

namespace pmsfx::display {
namespace {

constexpr USHORT kHitNormal = 0;  // HT_NORMAL

std::string class_of(HWND hwnd) {
  char name[32] = {};
  WinQueryClassName(hwnd, sizeof name, name);
  return name;
}

bool is_frame_control(HWND hwnd, HWND parent) {
  USHORT id = pm_window_id(hwnd);
  return id >= FID_SYSMENU && id <= FID_HORZSCROLL && class_of(parent) == WC_FRAME;
}

// A drop-down combination box reaches below its entry part, as far down as its list drops:
// there, while the list is not dropped, it is transparent and the click goes to the controls
// the layout placed in that room.
bool below_combo_entry(HWND hwnd, POINTL point) {
  if (class_of(hwnd) != WC_COMBOBOX) return false;
  SWP entry{};
  HWND part = WinWindowFromID(hwnd, CBID_EDIT);
  return part && WinQueryWindowPos(part, &entry) && point.y < entry.y;
}

// Children in the order the mouse meets them: a frame's own controls, then the rest from the
// top of the z-order down.
std::vector<HWND> children_for_hit(HWND hwnd) {
  std::vector<HWND> controls, others;
  HENUM henum = WinBeginEnumWindows(hwnd);
  for (HWND child; (child = WinGetNextWindow(henum)) != NULLHANDLE;)
    (is_frame_control(child, hwnd) ? controls : others).push_back(child);
  WinEndEnumWindows(henum);
  controls.insert(controls.end(), others.begin(), others.end());
  return controls;
}

// The deepest window under `point` (in `hwnd`'s coordinates) that takes the mouse; 0 when the
// point is outside or only transparent windows are there.
Hit find(HWND hwnd, POINTL point, int depth) {
  SWP swp{};
  if (depth > 64 || !WinQueryWindowPos(hwnd, &swp)) return {};
  if (point.x < 0 || point.y < 0 || point.x >= swp.cx || point.y >= swp.cy) return {};
  for (HWND child : children_for_hit(hwnd)) {
    SWP c{};
    if (!(pm_window_style(child) & WS_VISIBLE) || !WinQueryWindowPos(child, &c)) continue;
    Hit hit = find(child, POINTL{point.x - c.x, point.y - c.y}, depth + 1);
    if (hit.hwnd) return hit;
  }
  if (depth > 0 && class_of(hwnd) == WC_STATIC) return {};
  if (depth > 0 && below_combo_entry(hwnd, point)) return {};
  return Hit{hwnd, point};
}

MPARAM char_params(USHORT flags, unsigned char scan, USHORT ch, USHORT vk, MPARAM* mp2) {
  *mp2 = MPFROM2SHORT(ch, vk);
  return MPFROMSH2CH(flags | KC_SCANCODE, 1, scan);
}

// Keys that PM reports as virtual keys, with the character some of them also type.
struct VirtualKey {
  unsigned long keysym;
  USHORT vk;
  USHORT ch;
};
constexpr VirtualKey kVirtualKeys[] = {
    {XK_Return, VK_NEWLINE, '\r'},
    {XK_KP_Enter, VK_ENTER, '\r'},
    {XK_Escape, VK_ESC, 0x1b},
    {XK_Tab, VK_TAB, '\t'},
    {XK_ISO_Left_Tab, VK_BACKTAB, 0},
    {XK_BackSpace, VK_BACKSPACE, 0x08},
    {XK_space, VK_SPACE, ' '},
    {XK_Left, VK_LEFT, 0},
    {XK_Right, VK_RIGHT, 0},
    {XK_Up, VK_UP, 0},
    {XK_Down, VK_DOWN, 0},
    {XK_Home, VK_HOME, 0},
    {XK_End, VK_END, 0},
    {XK_Page_Up, VK_PAGEUP, 0},
    {XK_Page_Down, VK_PAGEDOWN, 0},
    {XK_Insert, VK_INSERT, 0},
    {XK_Delete, VK_DELETE, 0},
    {XK_KP_Left, VK_LEFT, 0},
    {XK_KP_Right, VK_RIGHT, 0},
    {XK_KP_Up, VK_UP, 0},
    {XK_KP_Down, VK_DOWN, 0},
    {XK_KP_Home, VK_HOME, 0},
    {XK_KP_End, VK_END, 0},
    {XK_KP_Page_Up, VK_PAGEUP, 0},
    {XK_KP_Page_Down, VK_PAGEDOWN, 0},
    {XK_KP_Delete, VK_DELETE, 0},
    {XK_Break, VK_BREAK, 0},
};

}  // namespace

Hit hit_test(HWND top, POINTL point) {
  Hit hit = find(top, point, 0);
  return hit;
}

bool accepts_input(HWND hwnd) {
  HWND top = pm_top_level(hwnd);
  HWND modal = WinQuerySysModalWindow(HWND_DESKTOP);
  if (modal && modal != top) return false;
  for (HWND w = hwnd; w && w != HWND_DESKTOP; w = WinQueryWindow(w, QW_PARENT)) {
    if (!WinIsWindow(0, w) || (pm_window_style(w) & WS_DISABLED)) return false;
    if (w == top) break;
  }
  return true;
}

std::optional<CharMessage> char_message(const KeyStroke& key) {
  USHORT mods = (key.shift ? KC_SHIFT : 0) | (key.ctrl ? KC_CTRL : 0) | (key.alt ? KC_ALT : 0);
  CharMessage m;
  for (const VirtualKey& v : kVirtualKeys) {
    if (v.keysym != key.keysym) continue;
    // Shift+Tab arrives as its own key symbol on most keyboards; PM calls it back-tab.
    USHORT flags = mods | KC_VIRTUALKEY | (v.ch ? KC_CHAR : 0);
    m.mp1 = char_params(flags, key.scan, v.ch, v.vk, &m.mp2);
    return m;
  }
  if (key.keysym >= XK_F1 && key.keysym <= XK_F12) {
    USHORT vk = static_cast<USHORT>(VK_F1 + (key.keysym - XK_F1));
    m.mp1 = char_params(mods | KC_VIRTUALKEY, key.scan, 0, vk, &m.mp2);
    return m;
  }
  if (key.ch >= 0x20 && key.ch != 0x7f) {
    m.mp1 = char_params(mods | KC_CHAR, key.scan, key.ch, 0, &m.mp2);
    return m;
  }
  // Ctrl with a letter types a control code under X; PM reports the letter with KC_CTRL.
  if (key.ctrl && key.keysym >= XK_a && key.keysym <= XK_z) {
    m.mp1 = char_params(mods | KC_CHAR, key.scan, static_cast<USHORT>(key.keysym), 0, &m.mp2);
    return m;
  }
  return std::nullopt;
}

MPARAM mouse_mp1(POINTL point) {
  return MPFROM2SHORT(static_cast<SHORT>(point.x), static_cast<SHORT>(point.y));
}

MPARAM mouse_mp2(bool shift, bool ctrl, bool alt) {
  USHORT flags = (shift ? KC_SHIFT : 0) | (ctrl ? KC_CTRL : 0) | (alt ? KC_ALT : 0);
  return MPFROM2SHORT(kHitNormal, flags);
}

}  // namespace pmsfx::display
