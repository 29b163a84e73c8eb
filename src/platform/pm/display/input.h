// Input as PM programs see it, worked out from what a window system reports: which window a
// click lands on, and the WM_CHAR parameters of a key. Free of X11, so the rules can be tested
// without an X server.
#pragma once

#include <optional>
#include <string_view>

#include "platform/pm/pm.h"

namespace pmsfx::display {

// The window under `point` (coordinates of `top`, origin lower left) as PM's hit testing finds
// it: the deepest visible descendant containing the point, siblings from the top of the z-order
// down and a frame's own controls above its other children (as they are drawn). Static
// controls are transparent to the mouse, as their WM_HITTEST answers in PM: the click goes to
// what lies beneath; so is a drop-down combination box below its entry part, the room its list
// drops into. `point` in the result is in the found window's coordinates.
struct Hit {
  HWND hwnd = 0;
  POINTL point{};
};
Hit hit_test(HWND top, POINTL point);

// Whether mouse and keyboard input may reach `hwnd`: it and every ancestor up to the top-level
// window are enabled, and no other window is system-modal.
bool accepts_input(HWND hwnd);

// A key press as the window system reports it: the key symbol (X11 keysym values), the
// modifiers held and the character it types in the program's single-byte code page (0 when it
// types none).
struct KeyStroke {
  unsigned long keysym = 0;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  unsigned char ch = 0;
  unsigned char scan = 0;
};

// WM_CHAR's two parameters for a key press; nullopt for keys PM programs are not told about
// here (a modifier key pressed alone, keys without a character or a virtual key).
struct CharMessage {
  MPARAM mp1 = nullptr;
  MPARAM mp2 = nullptr;
};
std::optional<CharMessage> char_message(const KeyStroke& key);

// WM_BUTTON* parameters: the point in the window's coordinates, hit-test code and KC_ flags.
MPARAM mouse_mp1(POINTL point);
MPARAM mouse_mp2(bool shift, bool ctrl, bool alt);

}  // namespace pmsfx::display
