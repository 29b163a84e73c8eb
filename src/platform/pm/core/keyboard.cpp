/*
 * Turns one WM_CHAR into a focus move or a button click. dialog_key lists the visible windows
 * below the top-level window in focus order, then hands that one vector to a handler for Tab,
 * arrows, Enter or mnemonics. The handlers name windows by their index in it, so neighbours in the
 * vector are neighbours in focus order, and a box stands before its contents. Nothing is kept
 * between keys: the list is rebuilt for each press.
 */
#include "platform/pm/core/keyboard.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/pm/core/window_internal.h"

namespace pmsfx::pmcore {
namespace {

std::string class_of(HWND hwnd) {
  char name[32] = {};
  WinQueryClassName(hwnd, sizeof name, name);
  return name;
}

ULONG style_of(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }
// The kind of a button is a number in the masked bits, not a set of flags, so it is compared with
// ==. BS_DEFAULT lies outside the mask and is tested on the full style.
ULONG button_kind(HWND hwnd) { return style_of(hwnd) & BS_PRIMARYSTYLES; }

bool is_push_button(HWND hwnd) {
  return class_of(hwnd) == WC_BUTTON &&
         (button_kind(hwnd) == BS_PUSHBUTTON || button_kind(hwnd) == BS_USERBUTTON);
}
bool is_radio(HWND hwnd) {
  // These bits mean a button kind only for WC_BUTTON, so the class test below must go with the
  // comparison.
  ULONG kind = button_kind(hwnd);
  return class_of(hwnd) == WC_BUTTON && (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON);
}

// Classes whose windows are one control to the keyboard (their parts are theirs).
bool is_control(const std::string& cls) {
  return cls == WC_BUTTON || cls == WC_ENTRYFIELD || cls == WC_MLE || cls == WC_LISTBOX ||
         cls == WC_COMBOBOX || cls == WC_SPINBUTTON || cls == WC_CONTAINER || cls == WC_STATIC ||
         cls == WC_SLIDER;
}
bool works_with_keys(const std::string& cls) {
  // The classes of is_control without static text and sliders; in page order these are tab stops
  // even without WS_TABSTOP.
  return cls == WC_BUTTON || cls == WC_ENTRYFIELD || cls == WC_MLE || cls == WC_LISTBOX ||
         cls == WC_COMBOBOX || cls == WC_SPINBUTTON || cls == WC_CONTAINER;
}

bool is_frame_control(HWND hwnd, HWND parent) {
  USHORT id = pm_window_id(hwnd);
  // The range ends before FID_CLIENT, so a frame's client window is still collected. The parent's
  // class is checked too, because an ordinary control may carry an id in this range.
  return id >= FID_SYSMENU && id <= FID_HORZSCROLL && class_of(parent) == WC_FRAME;
}

// Reading order of the windows of one box: a row's side by side go left to right, a
// column's one above the other top to bottom.
bool reads_before(HWND a, HWND b) {
  SWP pa{}, pb{};
  WinQueryWindowPos(a, &pa);
  WinQueryWindowPos(b, &pb);
  // y is the bottom edge and grows upward. Spans 10..30 and 25..45 overlap, so x decides; 10..30
  // and 30..50 only touch, so they count as a column and the upper one comes first.
  bool side_by_side = pa.y < pb.y + pb.cy && pb.y < pa.y + pa.cy;
  if (side_by_side) return pa.x < pb.x;
  return pa.y + pa.cy > pb.y + pb.cy;
}

// Every visible window below `parent` in focus order, boxes opened up, controls kept whole.
void collect(HWND parent, FocusOrder order, std::vector<HWND>& out, int depth) {
  if (depth > 32) return;
  // The children are copied out first, so the enumeration is closed before the sort and the
  // recursion.
  std::vector<HWND> children;
  HENUM e = WinBeginEnumWindows(parent);
  for (HWND c; (c = WinGetNextWindow(e)) != NULLHANDLE;) children.push_back(c);
  WinEndEnumWindows(e);
  if (order == FocusOrder::page) std::stable_sort(children.begin(), children.end(), reads_before);
  for (HWND c : children) {
    // Skipping a window here also skips everything below it.
    if (!(style_of(c) & WS_VISIBLE) || is_frame_control(c, parent)) continue;
    out.push_back(c);
    if (!is_control(class_of(c))) collect(c, order, out, depth + 1);
  }
}

bool usable(HWND hwnd, HWND top) {
  // Climbs from the control to just below `top`, so a control inside a disabled or hidden box is
  // unusable as well.
  for (HWND w = hwnd; w && w != top; w = WinQueryWindow(w, QW_PARENT))
    if (!WinIsWindowEnabled(w) || !WinIsWindowVisible(w)) return false;
  return true;
}

// The control of `windows` that holds the focus: the focus window, or the deepest of them
// it lies in (a combination box's entry part); -1 for none.
std::ptrdiff_t focus_index(const std::vector<HWND>& windows) {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  std::ptrdiff_t found = -1;
  for (std::size_t i = 0; focus && i < windows.size(); ++i) {
    if (windows[i] == focus) return static_cast<std::ptrdiff_t>(i);
    // Parents precede their descendants in the list, so the last match is the deepest one. With
    // the focus in a combination box's entry part, the enclosing box matches first and the
    // combination box then replaces it.
    if (WinIsChild(focus, windows[i])) found = static_cast<std::ptrdiff_t>(i);
  }
  return found;
}

// A radio button's group: the run of radio buttons among its siblings that holds it.
std::vector<HWND> radio_run(const std::vector<HWND>& windows, std::size_t at) {
  // `at` must already be a radio button, as it is taken in untested. Any other window in between
  // ends the run: in [A, B, push button, C], starting from B gives [A, B].
  HWND parent = WinQueryWindow(windows[at], QW_PARENT);
  std::size_t first = at, last = at;
  auto same = [&](std::size_t i) {
    return is_radio(windows[i]) && WinQueryWindow(windows[i], QW_PARENT) == parent;
  };
  while (first > 0 && same(first - 1)) --first;
  while (last + 1 < windows.size() && same(last + 1)) ++last;
  return std::vector<HWND>(windows.begin() + static_cast<std::ptrdiff_t>(first),
                           windows.begin() + static_cast<std::ptrdiff_t>(last) + 1);
}

bool is_tab_stop(const std::vector<HWND>& windows, std::size_t i, FocusOrder order, HWND top,
                 std::ptrdiff_t focused) {
  HWND w = windows[i];
  if (!usable(w, top)) return false;
  if (order == FocusOrder::dialog) return (style_of(w) & WS_TABSTOP) != 0;
  if (!works_with_keys(class_of(w)) && !(style_of(w) & WS_TABSTOP)) return false;
  if (!is_radio(w) || static_cast<std::ptrdiff_t>(i) == focused) return true;
  // One stop per group of radio buttons: the checked one, else the first.
  std::vector<HWND> group = radio_run(windows, i);
  // While the focus is inside the group, its other members are no stops, so Tab leaves the group
  // instead of walking through it.
  if (focused >= 0 && std::find(group.begin(), group.end(), windows[focused]) != group.end())
    return false;
  for (HWND r : group)
    if (SHORT1FROMMR(WinSendMsg(r, BM_QUERYCHECK, nullptr, nullptr))) return r == w;
  return group.front() == w;
}

bool move_tab(HWND top, const std::vector<HWND>& windows, FocusOrder order, bool backwards) {
  std::ptrdiff_t at = focus_index(windows);
  const auto n = static_cast<std::ptrdiff_t>(windows.size());
  for (std::ptrdiff_t step = 1; step <= n; ++step) {
    // Without a focused control the search starts at the first or last window. Otherwise it wraps:
    // at = 0, backwards, n = 4 gives (-1 % 4 + 4) % 4 = 3. The last step comes back to `at`
    // itself, so a lone tab stop keeps the focus.
    std::ptrdiff_t i = at < 0 ? (backwards ? n - step : step - 1)
                              : ((at + (backwards ? -step : step)) % n + n) % n;
    if (is_tab_stop(windows, static_cast<std::size_t>(i), order, top, at)) {
      HWND next = windows[static_cast<std::size_t>(i)];
      WinSetFocus(HWND_DESKTOP, next);
      // An entry field tabbed into has its whole text selected, so typing replaces it.
      if (class_of(next) == WC_ENTRYFIELD)
        WinSendMsg(next, EM_SETSEL, MPFROM2SHORT(0, 0x7FFF), nullptr);
      return true;
    }
  }
  return true;  // Tab is the dialog manager's even with nowhere to go
}

bool move_in_radio_group(HWND top, const std::vector<HWND>& windows, bool backwards) {
  std::ptrdiff_t at = focus_index(windows);
  // False leaves the arrow key to the caller when no radio button has the focus.
  if (at < 0 || !is_radio(windows[static_cast<std::size_t>(at)])) return false;
  std::vector<HWND> group = radio_run(windows, static_cast<std::size_t>(at));
  auto here = std::find(group.begin(), group.end(), windows[static_cast<std::size_t>(at)]);
  const auto n = static_cast<std::ptrdiff_t>(group.size());
  for (std::ptrdiff_t step = 1; step < n; ++step) {
    std::ptrdiff_t i = (((here - group.begin()) + (backwards ? -step : step)) % n + n) % n;
    HWND next = group[static_cast<std::size_t>(i)];
    if (!usable(next, top)) continue;
    WinSetFocus(HWND_DESKTOP, next);
    // Only the automatic kind is clicked; a plain BS_RADIOBUTTON just receives the focus.
    if (button_kind(next) == BS_AUTORADIOBUTTON) WinSendMsg(next, BM_CLICK, nullptr, nullptr);
    return true;
  }
  return true;
}

bool press_default(HWND top, const std::vector<HWND>& windows) {
  std::ptrdiff_t at = focus_index(windows);
  // A focused push button takes precedence over the one marked BS_DEFAULT.
  if (at >= 0 && is_push_button(windows[static_cast<std::size_t>(at)])) {
    WinSendMsg(windows[static_cast<std::size_t>(at)], BM_CLICK, nullptr, nullptr);
    return true;
  }
  for (HWND w : windows)
    if (is_push_button(w) && (style_of(w) & BS_DEFAULT) && usable(w, top)) {
      WinSendMsg(w, BM_CLICK, nullptr, nullptr);
      return true;
    }
  return false;
}

char mnemonic_of(HWND hwnd) {
  std::string text = pm_window_text(hwnd);
  std::size_t tilde = text.find('~');
  // Only the first tilde counts: "~File" gives 'f', while "A~~B" and a trailing tilde give 0. That
  // 0 matches no key, since dialog_key passes on only characters above the space.
  if (tilde == std::string::npos || tilde + 1 >= text.size() || text[tilde + 1] == '~') return 0;
  return static_cast<char>(std::tolower(static_cast<unsigned char>(text[tilde + 1])));
}

bool use_mnemonic(HWND top, const std::vector<HWND>& windows, FocusOrder order, char letter) {
  letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  for (std::size_t i = 0; i < windows.size(); ++i) {
    HWND w = windows[i];
    if (mnemonic_of(w) != letter || !usable(w, top)) continue;
    std::string cls = class_of(w);
    if (cls == WC_BUTTON) {
      // A push button is clicked without moving the focus; other buttons take it first.
      if (!is_push_button(w)) WinSetFocus(HWND_DESKTOP, w);
      WinSendMsg(w, BM_CLICK, nullptr, nullptr);
      return true;
    }
    if (cls == WC_STATIC) {
      // A label: the control after it takes the focus.
      for (std::size_t j = i + 1; j < windows.size(); ++j)
        if (is_tab_stop(windows, j, order, top, -1) || works_with_keys(class_of(windows[j]))) {
          WinSetFocus(HWND_DESKTOP, windows[j]);
          return true;
        }
      return true;
    }
    WinSetFocus(HWND_DESKTOP, w);
    return true;
  }
  return false;
}

}  // namespace

bool dialog_key(HWND top, MPARAM mp1, MPARAM mp2, FocusOrder order, bool with_tab_and_enter) {
  const USHORT flags = SHORT1FROMMP(mp1);
  // Acting on the press alone keeps one keystroke from being handled twice.
  if (flags & KC_KEYUP) return false;
  const USHORT ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
  std::vector<HWND> windows;
  collect(top, order, windows, 0);
  if (flags & KC_VIRTUALKEY) {
    if (with_tab_and_enter && (vk == VK_TAB || vk == VK_BACKTAB) && !(flags & (KC_ALT | KC_CTRL)))
      return move_tab(top, windows, order, vk == VK_BACKTAB || (flags & KC_SHIFT));
    if (vk == VK_UP || vk == VK_LEFT || vk == VK_DOWN || vk == VK_RIGHT)
      return move_in_radio_group(top, windows, vk == VK_UP || vk == VK_LEFT);
    if (with_tab_and_enter && (vk == VK_ENTER || vk == VK_NEWLINE))
      return press_default(top, windows);
  }
  // The space is excluded, so it never counts as a mnemonic. Virtual keys not handled above also
  // reach this test.
  if ((flags & KC_CHAR) && ch > ' ' && ch < 0x80 && !(flags & KC_CTRL)) {
    // Alt+letter anywhere; the letter alone while a button (which types nothing) has it.
    std::ptrdiff_t at = focus_index(windows);
    bool on_button = at >= 0 && class_of(windows[static_cast<std::size_t>(at)]) == WC_BUTTON;
    if ((flags & KC_ALT) || on_button)
      return use_mnemonic(top, windows, order, static_cast<char>(ch));
  }
  return false;
}

}  // namespace pmsfx::pmcore
