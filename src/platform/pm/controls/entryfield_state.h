// The entry field's state, shared with its paint routine and the combination box.
#pragma once

#include <cstddef>
#include <string>

#include "platform/pm/pm.h"

namespace pmsfx::controls {

struct EntryFieldState {
  size_t limit = 32;      // most characters typing may reach
  size_t anchor = 0;      // selection is [min(anchor, cursor), max(...))
  size_t cursor = 0;      // insertion point, where the caret is drawn
  size_t first_char = 0;  // first character shown (scrolling)
  bool read_only = false;
  bool overwrite = false;
  bool changed = false;  // EM_QUERYCHANGED
  bool focus = false;
};

const EntryFieldState* entryfield_state(HWND hwnd);
// What the field shows: the text, or one '*' per character with ES_UNREADABLE.
std::string entryfield_shown_text(HWND hwnd, const std::string& text);
// The character position nearest to window x coordinate `x`.
size_t entryfield_position_at(HWND hwnd, const EntryFieldState& state, const std::string& text,
                              LONG x);

}  // namespace pmsfx::controls
