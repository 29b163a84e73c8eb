// The colour indexes of PM with OS/2's RGB values, and the system colours of the Warp 4
// look that the painting routines use.
#pragma once

#include "platform/pm/pm.h"

namespace pmsfx::gpi {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// CLR_WHITE .. CLR_PALEGRAY (-2 .. 15). CLR_DEFAULT, CLR_BACKGROUND and unknown indexes give
// `fallback`; CLR_TRUE is black and CLR_FALSE white, as on a display.
Rgb rgb_of_index(LONG index, Rgb fallback);

// The window's colour presentation parameter `pp` (PP_FOREGROUNDCOLORINDEX ...), inherited
// from its parents, else `fallback`.
Rgb window_color(HWND hwnd, ULONG pp, Rgb fallback);

// System colours of the Warp 4 scheme.
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kPaleGray{204, 204, 204};  // dialog and button faces
inline constexpr Rgb kDarkGray{128, 128, 128};  // 3-D shadows, disabled text
inline constexpr Rgb kDarkBlue{0, 0, 128};
inline constexpr Rgb kHiliteBackground{0, 0, 128};  // selected items
inline constexpr Rgb kHiliteText{255, 255, 255};
inline constexpr Rgb kActiveTitle{0, 0, 128};  // title bar of the active window
inline constexpr Rgb kActiveTitleText{255, 255, 255};
inline constexpr Rgb kInactiveTitle{204, 204, 204};
inline constexpr Rgb kInactiveTitleText{128, 128, 128};
inline constexpr Rgb kRibbon{0, 0, 128};  // slider ribbon strip

}  // namespace pmsfx::gpi
