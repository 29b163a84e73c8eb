// Pieces of the Warp 4 look that several windows share: scroll bars, arrow buttons,
// raised button faces and the folder glyph drawn when no folder icon is loaded.
#pragma once

#include "platform/pm/gpi/painter.h"

namespace pmsfx::gpi {

enum class Arrow { up, down, left, right };

// A raised button face filling r (sunken when pressed).
void button_face(Painter& p, const RECTL& r, bool pressed);
// A small filled arrow centred in r.
void arrow(Painter& p, const RECTL& r, Arrow direction, Rgb color);
// A vertical scroll bar in r: arrow buttons at both ends and a thumb sized `visible` of
// `total` at `first`.
void vertical_scroll_bar(Painter& p, const RECTL& r, LONG first, LONG visible, LONG total);
void horizontal_scroll_bar(Painter& p, const RECTL& r, LONG first, LONG visible, LONG total);
// The pictures of the system pointers a message box shows (SPTR_ICONINFORMATION,
// SPTR_ICONQUESTION, SPTR_ICONWARNING, SPTR_ICONERROR) and of SPTR_FOLDER / SPTR_FILE,
// drawn in r; false for other ids.
bool system_icon(Painter& p, const RECTL& r, LONG sptr);
// A manila folder in r.
void folder_glyph(Painter& p, const RECTL& r);

}  // namespace pmsfx::gpi
