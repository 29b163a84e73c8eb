// The multi-line edit's state, shared with its paint routine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pm/pm.h"

namespace pmsfx::controls {

// One shown line: text[start, start + length); `length` excludes the line break.
struct MleLine {
  size_t start = 0;
  size_t length = 0;
};

struct MleState {
  std::string text;          // line breaks are single '\n'
  PBYTE transfer = nullptr;  // MLM_SETIMPORTEXPORT buffer
  ULONG transfer_size = 0;
  ULONG format = MLFIE_CFTEXT;
  size_t anchor = 0;
  size_t cursor = 0;
  LONG limit = -1;    // MLM_SETTEXTLIMIT; -1 = no limit
  LONG top_line = 0;  // first line shown
  bool read_only = false;
  bool wrap = false;
  bool changed = false;
  bool focus = false;
  int refresh_off = 0;  // MLM_DISABLEREFRESH nesting
  // Where the last import ended in CR, so that an LF opening the next one joins it.
  size_t pending_cr_at = static_cast<size_t>(-1);
  std::uint64_t version = 0;  // bumped on every text change (line cache key)
  // Lines as last laid out, for this version, width and font.
  mutable std::vector<MleLine> cached_lines;
  mutable std::uint64_t cached_version = ~0ull;
  mutable LONG cached_width = -1;
  mutable std::string cached_font;
};

const MleState* mle_state(HWND hwnd);
// The lines as shown at the window's current width (word-wrapped with MLS_WORDWRAP or
// MLM_SETWRAP), and the rectangle that text is drawn in (inside border and scroll bar).
std::vector<MleLine> mle_lines(HWND hwnd, const MleState& state);
RECTL mle_text_rect(HWND hwnd);

}  // namespace pmsfx::controls
