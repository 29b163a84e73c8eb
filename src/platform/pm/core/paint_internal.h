// Presentation spaces as the bitmap calls see them.
#pragma once

#include "platform/pm/pm.h"

namespace pmsfx::pmcore {

bool ps_valid(HPS hps);
HWND ps_window(HPS hps);
// Selects a bitmap into the space; returns the one selected before (0 for none).
HBITMAP ps_select_bitmap(HPS hps, HBITMAP hbm);
HBITMAP ps_selected_bitmap(HPS hps);
bool bitmap_valid(HBITMAP hbm);

}  // namespace pmsfx::pmcore
