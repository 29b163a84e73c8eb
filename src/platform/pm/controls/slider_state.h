// The slider's state and geometry, shared with its paint routine.
#pragma once

#include "platform/pm/pm.h"

namespace pmsfx::controls {

struct SliderState {
  LONG arm = 0;             // arm position in pixels along the shaft, 0 = home end
  USHORT increments = 101;  // primary scale increments (SLDCDATA)
  USHORT spacing = 0;       // pixels between increments, 0 = spread over the shaft
  LONG arm_width = 0;       // SMA_SLIDERARMDIMENSIONS, 0 = the standard size
  LONG arm_height = 0;
  LONG breadth = 0;  // shaft breadth, 0 = the standard breadth
  bool focus = false;
};

// Where the shaft lies in the window: its start corner (x, y), its length along the slider
// and its breadth across it; and the arm's size.
struct SliderGeometry {
  LONG x = 0;
  LONG y = 0;
  LONG length = 0;
  LONG breadth = 0;
  LONG arm_width = 0;   // along the shaft
  LONG arm_height = 0;  // across the shaft
  bool vertical = false;
};

const SliderState* slider_state(HWND hwnd);
SliderGeometry slider_geometry(HWND hwnd, const SliderState& state);
// The arm position clamped to the shaft, 0 .. length - 1.
LONG slider_arm(HWND hwnd, const SliderState& state);

}  // namespace pmsfx::controls
