// Multi-line edit "#10": text with single '\n' line breaks, imported and exported through the
// program's transfer buffer (MLM_SETIMPORTEXPORT, MLM_IMPORT advancing the insertion point,
// MLM_EXPORT), with CR LF translation in the MLFIE_CFTEXT format, selection, read-only mode,
// word wrap at the window's width and a vertical scroll bar (MLS_VSCROLL). The core's window
// text is kept equal to the text.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/pm/controls/control_common.h"
#include "platform/pm/controls/controls.h"
#include "platform/pm/controls/mle_state.h"
#include "platform/pm/gpi/fonts.h"
#include "platform/pm/gpi/painter.h"
#include "platform/pm/gpi/parts.h"

namespace pmsfx::controls {
namespace {

// Keeps the edited text as one string in MleState and turns it into window behaviour. Once the
// window exists, a text change updates the string and the anchor and cursor offsets, then goes
// through changed(), which raises the version number, mirrors the text to the window and tells the
// owner. Painting, mouse hits, cursor keys, scrolling and line queries work on the rows from
// mle_lines(), which caches them by version, width and font. The text must therefore not be
// altered without changed() being called before the next layout. mle_proc() dispatches the
// messages and hands what it does not finish to the default procedures.
void notify(HWND hwnd, USHORT code) { pm_notify_owner(hwnd, code, MPFROMHWND(hwnd)); }

// Text coming in: CR LF (and a lone CR) become '\n' except in MLFIE_NOTRANS.
std::string from_transfer(std::string_view in, ULONG format) {
  if (format == MLFIE_NOTRANS) return std::string(in);
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\r') {
      // Skips the LF of a pair so that it yields one break: "a\r\nb\rc" becomes "a\nb\nc". A CR
      // that ends the input is converted too, which is why import_text() has to remember it.
      if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
      out += '\n';
    } else {
      out += in[i];
    }
  }
  return out;
}

// Text going out: '\n' becomes CR LF except in MLFIE_NOTRANS.
std::string to_transfer(std::string_view in, ULONG format) {
  if (format == MLFIE_NOTRANS) return std::string(in);
  std::string out;
  // The extra sixteenth is only a capacity guess for the added CRs; the string still grows if
  // there are more breaks.
  out.reserve(in.size() + in.size() / 16);
  for (char c : in) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The version goes up first, so an owner that asks for lines while handling MLN_CHANGE gets the
// new layout. Disabled refresh holds back only the repaint here; the window text, the changed flag
// and the notification are still updated.
void changed(HWND hwnd, MleState& state) {
  ++state.version;
  pm_store_window_text(hwnd, state.text);
  state.changed = true;
  if (state.refresh_off == 0) invalidate(hwnd);
  notify(hwnd, MLN_CHANGE);
}

// Inserts at `pos` within the text limit; returns the characters inserted.
size_t insert_at(MleState& state, size_t pos, std::string value) {
  pos = std::min(pos, state.text.size());
  // With a limit of 10 and 8 characters present, a 5-character value is cut to 2. If the limit was
  // set below the current length, the room is 0 and nothing goes in, but the existing text stays.
  // A negative limit means no check.
  if (state.limit >= 0) {
    size_t room =
        static_cast<size_t>(state.limit) > state.text.size() ? state.limit - state.text.size() : 0;
    if (value.size() > room) value.resize(room);
  }
  state.text.insert(pos, value);
  auto shift = [&](size_t& p) {
    // An offset exactly at the insertion point moves behind the new text: inserting 3 characters
    // at 5 takes a cursor at 5 to 8, while one at 4 stays. Repeated imports at the cursor thus
    // follow each other in order.
    if (p >= pos) p += value.size();
  };
  shift(state.anchor);
  shift(state.cursor);
  return value.size();
}

// Returns how many characters were really removed, which can be fewer than asked. It neither
// repaints nor notifies, so the caller must follow up with changed().
size_t erase_range(MleState& state, size_t first, size_t count) {
  first = std::min(first, state.text.size());
  // Relies on `first` being clamped on the line before; otherwise the subtraction could wrap
  // around.
  count = std::min(count, state.text.size() - first);
  state.text.erase(first, count);
  auto fix = [&](size_t& p) {
    // Offsets behind the range move back and those inside it collapse to its start. Erasing 4
    // characters at 2 turns 7 into 3 and 4 into 2, and leaves 1 alone.
    if (p >= first + count)
      p -= count;
    else if (p > first)
      p = first;
  };
  fix(state.anchor);
  fix(state.cursor);
  return count;
}

// The result counts bytes taken from the buffer, while `*where` advances by characters stored.
// Importing "a\r\nb" at 0 in the translating format returns 4 and leaves `*where` at 3.
ULONG import_text(HWND hwnd, MleState& state, PIPT where, ULONG count) {
  if (!state.transfer || !where) return 0;
  // A count larger than the buffer the program announced is cut to its size, so the read stays
  // inside it.
  count = std::min(count, state.transfer_size);
  std::string_view chunk(reinterpret_cast<const char*>(state.transfer), count);
  size_t pos =
      *where < 0 ? state.cursor : std::min<size_t>(static_cast<size_t>(*where), state.text.size());
  // The CR of the split pair is already stored as '\n', so the LF must be dropped or the text
  // would gain an empty line. "ab\r" imported at 0 gives "ab\n" and pending_cr_at 3; "\ncd" then
  // imported at 3 gives "ab\ncd". An import at another position keeps its LF.
  bool split_pair = state.format != MLFIE_NOTRANS && !chunk.empty() && chunk.front() == '\n' &&
                    state.pending_cr_at == pos && pos > 0;
  if (split_pair) chunk.remove_prefix(1);
  std::string value = from_transfer(chunk, state.format);
  size_t inserted = insert_at(state, pos, std::move(value));
  *where = static_cast<IPT>(pos + inserted);
  // Remember a chunk that ended in CR, so an LF opening the next chunk joins it.
  state.pending_cr_at = (state.format != MLFIE_NOTRANS && !chunk.empty() && chunk.back() == '\r')
                            ? pos + inserted
                            : static_cast<size_t>(-1);
  changed(hwnd, state);
  return count;
}

ULONG export_text(MleState& state, PIPT where, PULONG count) {
  if (!state.transfer || !where || !count || *where < 0) return 0;
  size_t pos = std::min<size_t>(static_cast<size_t>(*where), state.text.size());
  // `taken` counts characters of the stored text and `written` counts buffer bytes; they drift
  // apart because a '\n' can take two bytes.
  size_t taken = 0, written = 0;
  std::string out;
  while (pos + taken < state.text.size() && taken < *count) {
    // Converting one character at a time keeps a CR LF pair whole, so it is never divided between
    // two exports.
    std::string piece =
        to_transfer(std::string_view(state.text).substr(pos + taken, 1), state.format);
    // With a 4-byte buffer and the text "abc\nd", the break would need bytes 4 and 5, so the
    // export stops after "abc". It returns 3 and sets `*where` to 3, and the next call starts with
    // the CR LF.
    if (written + piece.size() > state.transfer_size) break;
    out += piece;
    written += piece.size();
    ++taken;
  }
  // No terminating zero is added; the program must use the returned byte count. `*count` is then
  // lowered by the characters taken, so it holds what is still to be exported.
  std::memcpy(state.transfer, out.data(), out.size());
  *where = static_cast<IPT>(pos + taken);
  *count -= static_cast<ULONG>(taken);
  return static_cast<ULONG>(written);
}

// Line of character `pos` in the shown lines.
LONG line_of(const std::vector<MleLine>& lines, size_t pos) {
  for (size_t i = 0; i < lines.size(); ++i) {
    size_t end = lines[i].start + lines[i].length;
    bool last = i + 1 == lines.size();
    if (pos <= end && (last || pos < lines[i + 1].start)) return static_cast<LONG>(i);
  }
  return lines.empty() ? 0 : static_cast<LONG>(lines.size() - 1);
}

// Counts whole lines only, so 100 pixels at a line height of 16 give 6. The minimum of 1 keeps
// page moves from becoming zero in a very low window.
LONG visible_lines(HWND hwnd) {
  RECTL rect = mle_text_rect(hwnd);
  return std::max<LONG>(1, (rect.yTop - rect.yBottom) / line_height(hwnd));
}

void scroll_to(HWND hwnd, MleState& state, LONG line) {
  LONG count = static_cast<LONG>(mle_lines(hwnd, state).size());
  // The highest top line still fills the window: 20 lines with 6 visible allow at most 14. Text
  // shorter than the window stays at 0.
  line = std::clamp<LONG>(line, 0, std::max<LONG>(0, count - visible_lines(hwnd)));
  // Leaving early here means that a request which changes nothing causes no MLN_VSCROLL.
  if (line == state.top_line) return;
  state.top_line = line;
  invalidate(hwnd);
  notify(hwnd, MLN_VSCROLL);
}

void show_cursor(HWND hwnd, MleState& state) {
  LONG line = line_of(mle_lines(hwnd, state), state.cursor);
  if (line < state.top_line)
    scroll_to(hwnd, state, line);
  else if (line >= state.top_line + visible_lines(hwnd))
    scroll_to(hwnd, state, line - visible_lines(hwnd) + 1);
  // The cursor can move without any scrolling, so the repaint cannot be left to scroll_to().
  invalidate(hwnd);
}

void replace_selection(HWND hwnd, MleState& state, std::string value) {
  size_t first = std::min(state.anchor, state.cursor), last = std::max(state.anchor, state.cursor);
  erase_range(state, first, last - first);
  state.cursor = state.anchor = first;
  size_t n = insert_at(state, first, std::move(value));
  // Uses the count from insert_at(), not the length of the value, because the text limit may have
  // shortened it.
  state.cursor = state.anchor = first + n;
  // Must come before show_cursor(), which would otherwise look the cursor up in the cached lines
  // of the old text.
  changed(hwnd, state);
  show_cursor(hwnd, state);
}

// Returns true when the key is used up; on false the caller passes it on to the default window
// procedure.
bool handle_key(HWND hwnd, MleState& state, const Key& key) {
  std::vector<MleLine> lines = mle_lines(hwnd, state);
  LONG line = line_of(lines, state.cursor);
  // The column is counted in characters, not pixels, so vertical moves do not keep the exact
  // horizontal place in a proportional font.
  size_t column = state.cursor - (lines.empty() ? 0 : lines[line].start);
  auto move = [&](size_t pos) {
    state.cursor = std::min(pos, state.text.size());
    // With Shift held the anchor stays put, and the span between it and the cursor becomes the
    // selection.
    if (!key.shift()) state.anchor = state.cursor;
    show_cursor(hwnd, state);
    return true;
  };
  auto to_line = [&](LONG target) {
    // Paging past either end stops at the first or last line. From column 10, a move onto a line
    // of 4 characters lands at its end, and the next move starts from column 4.
    target = std::clamp<LONG>(target, 0, std::max<LONG>(0, static_cast<LONG>(lines.size()) - 1));
    if (lines.empty()) return move(0);
    return move(lines[target].start + std::min(column, lines[target].length));
  };
  bool has_selection = state.anchor != state.cursor;
  if (key.flags & KC_VIRTUALKEY) {
    switch (key.vk) {
      case VK_LEFT:
        return move(state.cursor > 0 ? state.cursor - 1 : 0);
      case VK_RIGHT:
        return move(state.cursor + 1);
      case VK_UP:
        return to_line(line - 1);
      case VK_DOWN:
        return to_line(line + 1);
      case VK_PAGEUP:
        return to_line(line - visible_lines(hwnd));
      case VK_PAGEDOWN:
        return to_line(line + visible_lines(hwnd));
      case VK_HOME:
        return key.ctrl() ? move(0) : move(lines.empty() ? 0 : lines[line].start);
      case VK_END:
        return key.ctrl() ? move(state.text.size())
                          : move(lines.empty() ? 0 : lines[line].start + lines[line].length);
      case VK_BACKSPACE:
        if (state.read_only) return true;
        if (!has_selection && state.cursor == 0) return true;
        // With nothing selected, the character before the cursor is made the selection, so that
        // deleting it takes the same path as deleting a selection.
        if (!has_selection) state.anchor = state.cursor - 1;
        replace_selection(hwnd, state, "");
        return true;
      case VK_DELETE:
        if (state.read_only) return true;
        if (!has_selection && state.cursor >= state.text.size()) return true;
        // Here the anchor lies behind the cursor, which is fine because replace_selection() sorts
        // the two ends.
        if (!has_selection) state.anchor = state.cursor + 1;
        replace_selection(hwnd, state, "");
        return true;
      case VK_NEWLINE:
      case VK_ENTER:
        // Unlike Backspace and Delete, which a read-only window swallows, Enter and Tab are
        // reported as unused, so the default procedure receives them.
        if (state.read_only) return false;
        replace_selection(hwnd, state, "\n");
        return true;
      case VK_TAB:
        if (state.read_only || (pm_window_style(hwnd) & MLS_IGNORETAB)) return false;
        replace_selection(hwnd, state, "\t");
        return true;
      default:
        break;
    }
  }
  if (key.is_char()) {
    if (state.read_only) return true;
    replace_selection(hwnd, state, std::string(1, static_cast<char>(key.ch & 0xFF)));
    return true;
  }
  return false;
}

void paint_mle(HWND hwnd, const MleState& state) {
  gpi::Painter p(hwnd);
  if (!p.active()) return;
  ULONG style = pm_window_style(hwnd);
  bool enabled = WinIsWindowEnabled(hwnd);
  p.fill(p.rect(), p.background(gpi::kWhite));
  if (style & MLS_BORDER) p.field_border(p.rect());
  RECTL area = mle_text_rect(hwnd);
  std::vector<MleLine> lines = mle_lines(hwnd, state);
  LONG lh = gpi::line_height(p.font());
  gpi::Rgb fg = p.foreground(gpi::kBlack);
  LONG top = area.yTop;
  // Rows are drawn downwards from the top edge; since y grows upwards in PM, `top` decreases by
  // one line height per row.
  for (size_t i = static_cast<size_t>(std::max<LONG>(0, state.top_line));
       i < lines.size() && top > area.yBottom; ++i) {
    std::string_view row(state.text.data() + lines[i].start, lines[i].length);
    // The lower edge is held at the text area's bottom, so a last row that only partly fits gets a
    // shorter rectangle.
    p.text(RECTL{area.xLeft, std::max(area.yBottom, top - lh), area.xRight, top}, row, fg,
           DT_LEFT | DT_TOP | (enabled ? 0 : DT_HALFTONE));
    // Applies the same rule as line_of(): where a wrapped row starts exactly at the end of the one
    // before, the cursor is drawn once, on the later row.
    if (state.focus && !state.read_only && state.cursor >= lines[i].start &&
        state.cursor <= lines[i].start + lines[i].length &&
        (i + 1 == lines.size() || state.cursor < lines[i + 1].start)) {
      LONG x = area.xLeft + text_width(hwnd, row.substr(0, state.cursor - lines[i].start));
      p.fill(RECTL{x, top - lh, x + 1, top}, gpi::kBlack);
    }
    top -= lh;
  }
  if (style & MLS_VSCROLL) {
    LONG inset = (style & MLS_BORDER) ? kBorder : 0;
    RECTL bar{area.xRight, inset, area.xRight + kScrollBarWidth, p.height() - inset};
    gpi::vertical_scroll_bar(p, bar, state.top_line, visible_lines(hwnd),
                             static_cast<LONG>(lines.size()));
  }
}

MRESULT query_sel(const MleState& state, USHORT which) {
  size_t first = std::min(state.anchor, state.cursor), last = std::max(state.anchor, state.cursor);
  switch (which) {
    case MLFQS_MINSEL:
      return mr_long(static_cast<LONG>(first));
    case MLFQS_MAXSEL:
      return mr_long(static_cast<LONG>(last));
    case MLFQS_ANCHORSEL:
      return mr_long(static_cast<LONG>(state.anchor));
    case MLFQS_CURSORSEL:
      return mr_long(static_cast<LONG>(state.cursor));
    default:
      // The packed answer has only 16 bits for each end, so positions above 65535 need the
      // single-value queries.
      return MRFROM2SHORT(first, last);
  }
}

MRESULT EXPENTRY mle_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* state = pm_state<MleState>(hwnd);
  if (!state && msg != WM_CREATE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE: {
      state = create_state<MleState>(hwnd);
      ULONG style = class_style(hwnd);
      state->read_only = style & MLS_READONLY;
      state->wrap = style & MLS_WORDWRAP;
      // The version is not raised here. The first layout still runs, because cached_version starts
      // at a value that differs from version 0.
      state->text = from_transfer(text_of(hwnd), MLFIE_CFTEXT);
      pm_store_window_text(hwnd, state->text);
      return mr_bool(false);
    }
    case WM_SETWINDOWPARAMS: {
      auto* params = static_cast<PWNDPARAMS>(PVOIDFROMMP(mp1));
      if (params && (params->fsStatus & WPM_TEXT)) {
        state->text = from_transfer(text_of(hwnd), MLFIE_CFTEXT);
        // The old offsets mean nothing in the new text. Clearing pending_cr_at as well keeps a
        // later import from losing a leading LF to a CR that is gone.
        state->anchor = state->cursor = 0;
        state->top_line = 0;
        state->pending_cr_at = static_cast<size_t>(-1);
        changed(hwnd, *state);
      }
      break;
    }
    case MLM_SETIMPORTEXPORT:
      // Only the pointer is kept, so the program must leave the buffer in place for as long as it
      // imports or exports.
      state->transfer = static_cast<PBYTE>(PVOIDFROMMP(mp1));
      state->transfer_size = LONGFROMMP(mp2);
      return mr_bool(true);
    case MLM_QUERYIMPORTEXPORT:
      if (auto* out = static_cast<PBYTE*>(PVOIDFROMMP(mp1))) *out = state->transfer;
      return MRFROMLONG(state->transfer_size);
    case MLM_FORMAT:
      // Affects later transfers, inserts and length queries; the stored text is not converted.
      state->format = SHORT1FROMMP(mp1);
      return mr_bool(true);
    case MLM_IMPORT:
      return MRFROMLONG(
          import_text(hwnd, *state, static_cast<PIPT>(PVOIDFROMMP(mp1)), LONGFROMMP(mp2)));
    case MLM_EXPORT:
      return MRFROMLONG(export_text(*state, static_cast<PIPT>(PVOIDFROMMP(mp1)),
                                    static_cast<PULONG>(PVOIDFROMMP(mp2))));
    case MLM_INSERT: {
      auto* text = static_cast<const char*>(PVOIDFROMMP(mp1));
      if (!text) return mr_bool(false);
      replace_selection(hwnd, *state, from_transfer(text, state->format));
      return mr_bool(true);
    }
    case MLM_DELETE: {
      LONG first = long_from(mp1);
      if (first < 0) return mr_long(0);
      // A negative count turns into a very large unsigned one, which erase_range() cuts to the
      // rest of the text.
      size_t n = erase_range(*state, static_cast<size_t>(first), LONGFROMMP(mp2));
      if (n) changed(hwnd, *state);
      return mr_long(static_cast<LONG>(n));
    }
    case MLM_CLEAR:
      if (state->read_only || state->anchor == state->cursor) return mr_long(0);
      replace_selection(hwnd, *state, "");
      return mr_long(1);
    case MLM_SETSEL: {
      LONG anchor = long_from(mp1), cursor = long_from(mp2);
      // A negative value stands for the end of the text, so 0 and -1 select everything. The two
      // ends are not sorted, and the cursor may lie before the anchor.
      state->anchor =
          anchor < 0 ? state->text.size() : std::min<size_t>(anchor, state->text.size());
      state->cursor =
          cursor < 0 ? state->text.size() : std::min<size_t>(cursor, state->text.size());
      show_cursor(hwnd, *state);
      return mr_bool(true);
    }
    case MLM_QUERYSEL:
      return query_sel(*state, SHORT1FROMMP(mp1));
    case MLM_QUERYSELTEXT: {
      auto* out = static_cast<char*>(PVOIDFROMMP(mp1));
      size_t first = std::min(state->anchor, state->cursor),
             last = std::max(state->anchor, state->cursor);
      // The buffer must hold the selection plus a terminating zero. A null buffer gets just the
      // length, which leaves out that zero.
      if (out) {
        std::memcpy(out, state->text.data() + first, last - first);
        out[last - first] = '\0';
      }
      return mr_long(static_cast<LONG>(last - first));
    }
    case MLM_SETREADONLY: {
      bool previous = state->read_only;
      state->read_only = SHORT1FROMMP(mp1) != 0;
      WinSetWindowBits(hwnd, QWL_STYLE, state->read_only ? MLS_READONLY : 0, MLS_READONLY);
      invalidate(hwnd);
      return mr_bool(previous);
    }
    case MLM_QUERYREADONLY:
      return mr_bool(state->read_only);
    case MLM_SETWRAP: {
      bool previous = state->wrap;
      state->wrap = SHORT1FROMMP(mp1) != 0;
      WinSetWindowBits(hwnd, QWL_STYLE, state->wrap ? MLS_WORDWRAP : 0, MLS_WORDWRAP);
      // Line numbers differ between wrapped and unwrapped layout, so the old top line would point
      // elsewhere. The cache needs no reset, as the layout width is part of its key.
      state->top_line = 0;
      invalidate(hwnd);
      return mr_bool(previous);
    }
    case MLM_QUERYWRAP:
      return mr_bool(state->wrap);
    case MLM_SETTEXTLIMIT:
      // Text already longer than the new limit is not shortened; the limit acts only on later
      // insertions.
      state->limit = long_from(mp1);
      return mr_bool(true);
    case MLM_QUERYTEXTLIMIT:
      return mr_long(state->limit);
    case MLM_QUERYCHANGED:
      return mr_bool(state->changed);
    case MLM_SETCHANGED: {
      bool previous = state->changed;
      state->changed = SHORT1FROMMP(mp1) != 0;
      return mr_bool(previous);
    }
    case MLM_QUERYTEXTLENGTH:
      return mr_long(static_cast<LONG>(state->text.size()));
    case MLM_QUERYFORMATTEXTLENGTH: {
      LONG first = long_from(mp1);
      if (first < 0) return mr_long(0);
      size_t start = std::min<size_t>(first, state->text.size());
      // The range is given in stored characters and the answer in exported bytes: "a\nb" gives 4
      // with CR LF translation and 3 without.
      size_t count = std::min<size_t>(long_from(mp2) < 0 ? state->text.size() : LONGFROMMP(mp2),
                                      state->text.size() - start);
      return mr_long(static_cast<LONG>(
          to_transfer(std::string_view(state->text).substr(start, count), state->format).size()));
    }
    case MLM_QUERYLINECOUNT:
      return mr_long(static_cast<LONG>(mle_lines(hwnd, *state).size()));
    case MLM_CHARFROMLINE: {
      std::vector<MleLine> lines = mle_lines(hwnd, *state);
      LONG line = long_from(mp1);
      if (line < 0) line = line_of(lines, state->cursor);
      if (line >= static_cast<LONG>(lines.size())) return mr_long(-1);
      return mr_long(static_cast<LONG>(lines[line].start));
    }
    case MLM_LINEFROMCHAR: {
      LONG pos = long_from(mp1);
      if (pos < 0) pos = static_cast<LONG>(state->cursor);
      // The position just behind the last character is still valid, since the cursor can stand
      // there.
      if (pos > static_cast<LONG>(state->text.size())) return mr_long(-1);
      return mr_long(line_of(mle_lines(hwnd, *state), pos));
    }
    case MLM_QUERYLINELENGTH: {
      std::vector<MleLine> lines = mle_lines(hwnd, *state);
      LONG pos = long_from(mp1);
      if (pos < 0) pos = static_cast<LONG>(state->cursor);
      LONG line = line_of(lines, pos);
      if (lines.empty()) return mr_long(0);
      // A line that ends before the end of the text counts one more: in "ab\ncd" the first line
      // gives 3 and the last 2.
      bool has_break = lines[line].start + lines[line].length < state->text.size();
      return mr_long(static_cast<LONG>(lines[line].length + (has_break ? 1 : 0)));
    }
    case MLM_QUERYFIRSTCHAR: {
      std::vector<MleLine> lines = mle_lines(hwnd, *state);
      // Erasing text can leave top_line beyond the last line until the next scroll, so the index
      // is held within the list.
      return mr_long(lines.empty()
                         ? 0
                         : static_cast<LONG>(
                               lines[std::min<size_t>(state->top_line, lines.size() - 1)].start));
    }
    case MLM_SETFIRSTCHAR:
      // scroll_to() still applies its upper bound, so for a position near the end the first line
      // shown may be an earlier one.
      scroll_to(hwnd, *state, line_of(mle_lines(hwnd, *state), std::max<LONG>(0, long_from(mp1))));
      return mr_bool(true);
    case MLM_DISABLEREFRESH:
      ++state->refresh_off;
      return mr_bool(true);
    case MLM_ENABLEREFRESH:
      // Calls nest: after two disables only the second enable repaints. A surplus enable leaves
      // the count at 0.
      if (state->refresh_off > 0 && --state->refresh_off == 0) invalidate(hwnd);
      return mr_bool(true);
    case WM_CHAR: {
      Key key = decode_key(mp1, mp2);
      if (!key.up && handle_key(hwnd, *state, key)) return mr_bool(true);
      break;
    }
    case WM_BUTTON1DOWN: {
      if (!WinIsWindowEnabled(hwnd)) return mr_bool(true);
      WinSetFocus(HWND_DESKTOP, hwnd);
      POINTL point = mouse_point(mp1);
      RECTL text_rect = mle_text_rect(hwnd);
      if ((pm_window_style(hwnd) & MLS_VSCROLL) && point.x >= text_rect.xRight) {
        RECTL rect = window_rect(hwnd);
        // A page is one line less than the window shows, so one line of context stays visible.
        LONG page = std::max<LONG>(1, visible_lines(hwnd) - 1);
        // The top and bottom squares of the bar step by one line. Elsewhere the middle of the
        // window decides the paging direction, not the place of the thumb.
        if (point.y >= rect.yTop - kBorder - kScrollBarWidth)
          scroll_to(hwnd, *state, state->top_line - 1);
        else if (point.y < rect.yBottom + kBorder + kScrollBarWidth)
          scroll_to(hwnd, *state, state->top_line + 1);
        else if (point.y > (rect.yTop + rect.yBottom) / 2)
          scroll_to(hwnd, *state, state->top_line - page);
        else
          scroll_to(hwnd, *state, state->top_line + page);
        return mr_bool(true);
      }
      std::vector<MleLine> lines = mle_lines(hwnd, *state);
      if (!lines.empty()) {
        // The topmost pixel row is yTop - 1, hence the 1. At a line height of 16, y = yTop - 16 is
        // still the first row and yTop - 17 the second. The clamp below sends clicks under the
        // text to the last line.
        LONG line = state->top_line + (text_rect.yTop - 1 - point.y) / line_height(hwnd);
        line = std::clamp<LONG>(line, 0, static_cast<LONG>(lines.size()) - 1);
        size_t pos = lines[line].start;
        std::string_view row(state->text.data() + lines[line].start, lines[line].length);
        size_t col = 0;
        // A character is passed only if its right edge is at or left of the click. With characters
        // 8 pixels wide, a click 20 pixels in gives column 2.
        while (col < row.size() &&
               text_rect.xLeft + text_width(hwnd, row.substr(0, col + 1)) <= point.x)
          ++col;
        state->cursor = state->anchor = pos + col;
      }
      invalidate(hwnd);
      return mr_bool(true);
    }
    case WM_VSCROLL: {
      LONG page = std::max<LONG>(1, visible_lines(hwnd) - 1);
      if (auto top = scroll_request(mp2, state->top_line, page)) scroll_to(hwnd, *state, *top);
      return 0;
    }
    case WM_SIZE:
      // Passing the current top line again fits it to the new size, because a taller window or
      // fewer wrapped lines lowers the highest allowed top.
      scroll_to(hwnd, *state, state->top_line);
      invalidate(hwnd);
      break;
    case WM_SETFOCUS:
      notify(hwnd, note_focus(hwnd, mp2, state->focus) ? MLN_SETFOCUS : MLN_KILLFOCUS);
      break;
    case WM_QUERYDLGCODE:
      return MRFROMLONG(DLGC_MLE);
    case WM_PAINT:
      paint_mle(hwnd, *state);
      return 0;
    default:
      return control_default(hwnd, msg, mp1, mp2);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

const MleState* mle_state(HWND hwnd) { return pm_state<MleState>(hwnd); }

RECTL mle_text_rect(HWND hwnd) {
  RECTL rect = window_rect(hwnd);
  ULONG style = pm_window_style(hwnd);
  LONG inset = (style & MLS_BORDER) ? kBorder + 1 : 1;
  rect.xLeft += inset;
  rect.yBottom += inset;
  rect.xRight -= inset;
  rect.yTop -= inset;
  if (style & MLS_VSCROLL) rect.xRight -= kScrollBarWidth;
  // A window too small for its border and bar gives an empty rectangle rather than an inverted
  // one, so widths and heights taken from it are not negative.
  if (rect.xRight < rect.xLeft) rect.xRight = rect.xLeft;
  if (rect.yTop < rect.yBottom) rect.yTop = rect.yBottom;
  return rect;
}

// Breaks each text line at the last blank that keeps it within the width; a word longer
// than the width is broken where it no longer fits.
std::vector<MleLine> mle_lines(HWND hwnd, const MleState& state) {
  RECTL rect = mle_text_rect(hwnd);
  // Unwrapped layout uses width 0 as its key, so resizing such a window does not discard the
  // cached lines.
  LONG width = state.wrap ? rect.xRight - rect.xLeft : 0;
  std::string font = pm_font_name(hwnd);
  if (state.cached_version == state.version && state.cached_width == width &&
      state.cached_font == font)
    return state.cached_lines;
  const std::array<double, 256>& advance = gpi::char_advances(font);
  std::vector<MleLine> lines;
  const std::string& text = state.text;
  size_t start = 0;
  // Runs at least once, so empty text still has one empty line. A final break also opens one:
  // "ab\n" gives rows {0, 2} and {3, 0}.
  while (true) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (!state.wrap || width <= 0) {
      lines.push_back({start, end - start});
    } else {
      size_t line_start = start;
      do {
        size_t fit = line_start;
        size_t last_blank = std::string::npos;
        double used = 0;
        while (fit < end) {
          used += advance[static_cast<unsigned char>(text[fit])];
          if (used > width) break;
          if (text[fit] == ' ') last_blank = fit;
          ++fit;
        }
        if (fit >= end) {
          lines.push_back({line_start, end - line_start});
          break;
        }
        // At 10 pixels a character and a width of 50, "abc defgh" breaks after the blank into
        // "abc" and "defgh", while "abcdefgh" breaks into "abcde" and "fgh". Taking at least one
        // character keeps the loop moving when not even one fits.
        size_t cut = last_blank != std::string::npos && last_blank > line_start
                         ? last_blank + 1
                         : std::max(fit, line_start + 1);
        // Blanks at the break are left out of the row's length but stay in the text, so the next
        // row may start beyond this row's end.
        size_t shown = cut;
        while (shown > line_start && text[shown - 1] == ' ') --shown;
        lines.push_back({line_start, shown - line_start});
        line_start = cut;
      } while (line_start < end);
    }
    if (end >= text.size()) break;
    start = end + 1;
  }
  // The cache fields are mutable, so this works on a const state. Callers get their own copy,
  // which a later layout does not disturb.
  state.cached_lines = lines;
  state.cached_version = state.version;
  state.cached_width = width;
  state.cached_font = font;
  return lines;
}

void register_mle_class() { pm_register_system_class(WC_MLE, mle_proc, 0, 0); }

}  // namespace pmsfx::controls
