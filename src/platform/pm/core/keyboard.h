// The keyboard interface PM's dialog manager gives a window: what it does with the keys its
// controls leave to their owner. Tab and Shift+Tab move the focus through the tab stops,
// the arrow keys move it within a group of radio buttons (checking the one reached), Enter
// presses the default push button, and a mnemonic (Alt+letter, or the letter alone while a
// button has the focus) presses the button or focuses the control whose text marks that
// letter with '~'.
//
// It belongs to the window core because frames use it too: a toolkit page's frame gives its
// controls the same keys, in reading order.
#pragma once

#include "platform/pm/pm.h"

namespace pmsfx::pmcore {

enum class FocusOrder {
  // A dialog's items: the order of its template (the top of the z-order first), and only
  // windows with WS_TABSTOP are tab stops.
  dialog,
  // A toolkit page: its controls in reading order, box by box (a row left to right, a
  // column top to bottom), and every control a user works with is a tab stop.
  page,
};

// Handles WM_CHAR (mp1, mp2) for the top-level window `top`; false when the key is not one
// of these.
bool dialog_key(HWND top, MPARAM mp1, MPARAM mp2, FocusOrder order, bool with_tab_and_enter);

}  // namespace pmsfx::pmcore
