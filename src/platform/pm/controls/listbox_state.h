// The list box's state, shared with its paint routine and the combination box.
#pragma once

#include <string>
#include <vector>

#include "platform/pm/pm.h"

namespace pmsfx::controls {

struct ListItem {
  std::string text;
  ULONG handle = 0;  // LM_SETITEMHANDLE
  bool selected = false;
};

struct ListBoxState {
  std::vector<ListItem> items;
  LONG top = 0;          // first item shown
  LONG cursor = -1;      // item with the keyboard cursor, -1 none
  LONG item_height = 0;  // 0: the font's line height (LM_SETITEMHEIGHT sets it)
  bool focus = false;
};

const ListBoxState* listbox_state(HWND hwnd);
// Height of one item and the number of items that fit in the window.
LONG listbox_item_height(HWND hwnd, const ListBoxState& state);
LONG listbox_visible_items(HWND hwnd, const ListBoxState& state);

}  // namespace pmsfx::controls
