// Pieces every standard control shares: state set-up, key and mouse decoding, and the text
// metrics that hit testing and painting agree on.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pm/core/window_internal.h"
#include "platform/pm/pm.h"

namespace pmsfx::controls {

// Creates the control's state in WM_CREATE and keeps it in the core's control-state slot.
template <class T>
T* create_state(HWND hwnd) {
  auto state = std::make_shared<T>();
  T* raw = state.get();
  pm_set_control_state(hwnd, std::move(state));
  return raw;
}

// Signed 16-bit halves of a message parameter (mouse positions, list indexes).
inline SHORT short1(MPARAM mp) { return static_cast<SHORT>(SHORT1FROMMP(mp)); }
inline SHORT short2(MPARAM mp) { return static_cast<SHORT>(SHORT2FROMMP(mp)); }
inline LONG long_from(MPARAM mp) {
  return static_cast<LONG>(static_cast<std::int32_t>(LONGFROMMP(mp)));
}
inline MRESULT mr_long(LONG value) { return MRFROMLONG(static_cast<std::int32_t>(value)); }
inline MRESULT mr_bool(bool value) { return MRFROMLONG(value ? TRUE : FALSE); }

// A WM_CHAR decoded. Key releases are reported with `up` set; most controls ignore them.
struct Key {
  USHORT flags = 0;
  USHORT ch = 0;
  USHORT vk = 0;
  bool up = false;
  bool is_virtual(USHORT key) const { return (flags & KC_VIRTUALKEY) && vk == key; }
  // A character that types: not one held with Ctrl or Alt (those are commands and
  // mnemonics).
  bool is_char() const {
    return (flags & KC_CHAR) && !(flags & (KC_CTRL | KC_ALT)) && ch >= 0x20 && ch != 0x7f;
  }
  bool shift() const { return flags & KC_SHIFT; }
  bool ctrl() const { return flags & KC_CTRL; }
  bool is_enter() const { return is_virtual(VK_ENTER) || is_virtual(VK_NEWLINE); }
  bool is_space() const { return is_virtual(VK_SPACE) || ((flags & KC_CHAR) && ch == ' '); }
};
Key decode_key(MPARAM mp1, MPARAM mp2);

// Mouse position of a WM_BUTTON* / WM_MOUSEMOVE message, in window coordinates.
POINTL mouse_point(MPARAM mp1);
bool point_in(const RECTL& rect, POINTL point);
RECTL window_rect(HWND hwnd);

// Window text as stored by the core, and the style bits of the class (low 16 bits).
std::string text_of(HWND hwnd);
ULONG class_style(HWND hwnd);

// Redraw request after the look changed.
void invalidate(HWND hwnd);

// Text metrics in pixels for the window's font (its PP_FONTNAMESIZE, inherited). The same
// functions serve hit testing and painting, so a click lands on the item drawn there.
int text_width(HWND hwnd, std::string_view text);
int line_height(HWND hwnd);

// Handling common to every control: redraw on presentation parameter, enable and text
// changes. Returns true when `msg` was one of these (the caller then also passes it to
// WinDefWindowProc).
bool note_look_change(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The end of a control's procedure for the messages it leaves alone: note_look_change, then
// the default window procedure.
MRESULT control_default(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// WM_SETFOCUS for a control that draws its focus: takes the flag from the second parameter
// and redraws. Returns the new flag, for the control's set-focus or kill-focus notice.
bool note_focus(HWND hwnd, MPARAM mp2, bool& focus);

// The first line (or item) a WM_VSCROLL command asks for, given the current one and a
// page's worth; nothing for commands that do not scroll.
std::optional<LONG> scroll_request(MPARAM mp2, LONG top, LONG page);

// Fixed geometry of the controls' parts (pixels), shared with the paint routines.
inline constexpr int kScrollBarWidth = 14;    // vertical scroll bars of lists and MLEs
inline constexpr int kComboEntryHeight = 20;  // entry part of a combination box
inline constexpr int kComboButtonWidth = 16;
inline constexpr int kSpinArrowWidth = 14;
inline constexpr int kSliderArmWidth = 10;
inline constexpr int kSliderShaftBreadth = 8;
inline constexpr int kBorder = 2;  // sunken 3-D border of lists, entries, MLEs

}  // namespace pmsfx::controls
