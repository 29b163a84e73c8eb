/*
 * Turns PM colour indexes and a window's colour presentation parameters into RGB values, with the
 * caller's fallback standing in whenever the index or the parameter gives no colour.
 */
#include "platform/pm/gpi/colors.h"

#include <cstring>

#include "platform/pm/core/window_internal.h"

namespace pmsfx::gpi {

Rgb rgb_of_index(LONG index, Rgb fallback) {
  // Entry 0 just keeps the others at their own index: CLR_BACKGROUND is answered in the switch and
  // the range check starts at 1. Index 4 reads {0, 255, 0}.
  static constexpr Rgb kTable[16] = {
      {255, 255, 255},  // CLR_BACKGROUND: the window background, white
      {0, 0, 255},      // CLR_BLUE
      {255, 0, 0},      // CLR_RED
      {255, 0, 255},    // CLR_PINK
      {0, 255, 0},      // CLR_GREEN
      {0, 255, 255},    // CLR_CYAN
      {255, 255, 0},    // CLR_YELLOW
      {0, 0, 0},        // CLR_NEUTRAL
      {128, 128, 128},  // CLR_DARKGRAY
      {0, 0, 128},      // CLR_DARKBLUE
      {128, 0, 0},      // CLR_DARKRED
      {128, 0, 128},    // CLR_DARKPINK
      {0, 128, 0},      // CLR_DARKGREEN
      {0, 128, 128},    // CLR_DARKCYAN
      {128, 128, 0},    // CLR_BROWN
      {204, 204, 204},  // CLR_PALEGRAY
  };
  switch (index) {
    case CLR_WHITE:
    case CLR_FALSE:
      return kWhite;
    case CLR_BLACK:
    case CLR_TRUE:
      return kBlack;
    case CLR_BACKGROUND:
    case CLR_DEFAULT:
      return fallback;
    default:
      if (index > 0 && index < 16) return kTable[index];
      return fallback;
  }
}

Rgb window_color(HWND hwnd, ULONG pp, Rgb fallback) {
  std::vector<BYTE> value;
  if (pm_query_presparam(hwnd, pp, value, true) && value.size() >= 4) {
    std::int32_t index = 0;
    std::memcpy(&index, value.data(), 4);
    // These two parameters hold a packed RGB value, not an index: 0x00CC8000 gives red 204, green
    // 128, blue 0.
    if (pp == PP_FOREGROUNDCOLOR || pp == PP_BACKGROUNDCOLOR)
      return Rgb{(index >> 16) & 0xFF, (index >> 8) & 0xFF, index & 0xFF};
    return rgb_of_index(index, fallback);
  }
  return fallback;
}

}  // namespace pmsfx::gpi
