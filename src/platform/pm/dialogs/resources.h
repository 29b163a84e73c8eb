// The program's own resources: dialog templates here, pointers (icons) and bitmaps in
// core/bitmaps.h (included, so one header names them all), looked up by id. Resource id
// spaces are separate per kind, as on OS/2. Whoever owns a resource registers it at start-up
// (before the first WinDlgBox / WinLoadPointer / GpiLoadBitmap that needs it); registering an
// id again replaces the earlier entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pm/core/bitmaps.h"
#include "platform/pm/pm.h"

namespace pmsfx {

// One control of a dialog template. Position and size are in dialog units, relative to the
// dialog window's lower-left corner; `style` includes WS_VISIBLE when the control shows.
struct DialogItemTemplate {
  std::string class_name;  // WC_BUTTON, WC_STATIC, WC_LISTBOX ...
  std::string text;
  USHORT id = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  ULONG style = 0;
  std::string font;  // PP_FONTNAMESIZE, empty for none ("9.WarpSans Bold")
  // Further presentation parameters, e.g. {PP_FOREGROUNDCOLORINDEX, value}.
  std::vector<std::pair<ULONG, std::vector<BYTE>>> presparams;
};

// A dialog template. The dialog window is a frame ("#1") of the given size and position in
// dialog units (relative to the parent, origin lower left), with frame controls per
// `frame_flags` (FCF_TITLEBAR, FCF_SYSMENU, FCF_DLGBORDER ...); `style` holds the WS_ and FS_
// bits. Controls are created in order, which is also the tab order.
struct DialogTemplate {
  USHORT id = 0;
  std::string title;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  ULONG style = WS_VISIBLE;
  ULONG frame_flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  std::string font;
  std::vector<DialogItemTemplate> items;
};

// Dialog units to pixels (the system font's units: 2 pixels each way).
LONG pm_dialog_units_to_pixels_x(LONG units);
LONG pm_dialog_units_to_pixels_y(LONG units);

void pm_register_dialog_template(DialogTemplate dialog);
std::optional<DialogTemplate> pm_find_dialog_template(USHORT id);

}  // namespace pmsfx
