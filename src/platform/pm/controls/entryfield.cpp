// Entry field "#6": one line of text kept in the core's window text, edited by WM_CHAR
// (characters, backspace, delete, cursor keys with Shift to select, Home/End, Insert toggling
// overwrite) within the text limit, with selection, read-only mode, hidden text
// (ES_UNREADABLE) and EN_ notifications. Ctrl+A selects everything; Ctrl+C or Ctrl+Insert
// copies, Ctrl+X or Shift+Delete cuts and Ctrl+V or Shift+Insert pastes, through the
// clipboard (the window system's when a live display is open). Hidden text is never copied.
//
// The text limit (EM_SETTEXTLIMIT, 32 by default) bounds what is typed. Text set by the
// program (WinSetWindowText) is kept whole and raises the limit to its length, so a long
// path placed in the field is never cut short behind the program's back.
#include <algorithm>
#include <cctype>

#include "platform/pm/controls/control_common.h"
#include "platform/pm/controls/controls.h"
#include "platform/pm/controls/entryfield_state.h"
#include "platform/pm/gpi/fonts.h"
#include "platform/pm/gpi/painter.h"

namespace pmsfx::controls {
namespace {

// Runs a one-line text editor as a window procedure over a per-window EntryFieldState. The text is
// not in that state: it is fetched with text_of whenever needed, so cursor and anchor are plain
// indexes that the editing and painting code clamps to the current length. Typing, deleting,
// clearing, cutting and pasting all end in replace_selection, which applies the limit, stores the
// text and notifies the owner. Painting also settles first_char, the scroll position that mouse
// clicks are later measured from.
void notify(HWND hwnd, USHORT code) { pm_notify_owner(hwnd, code, MPFROMHWND(hwnd)); }

// The sign is tested before the cast because a negative long turned into size_t would be huge and
// land at the end instead of 0. For "abc", -2 gives 0 and 10 gives 3; 3 is valid, being the
// insertion point after the last character.
size_t clamp_pos(const std::string& text, long pos) {
  if (pos < 0) return 0;
  return std::min(static_cast<size_t>(pos), text.size());
}

// Replaces the selection with `insert`, within the limit. False when nothing fits.
bool replace_selection(HWND hwnd, EntryFieldState& state, std::string_view insert) {
  std::string text = text_of(hwnd);
  size_t first = std::min(state.anchor, state.cursor), last = std::max(state.anchor, state.cursor);
  first = std::min(first, text.size());
  last = std::min(last, text.size());
  // Selected characters count as freed: with a limit of 32, 30 characters of text and 5 selected,
  // 25 remain and 7 fit. The comparison comes first because the limit can be below the remaining
  // length, and the unsigned subtraction would then wrap.
  size_t room =
      state.limit > text.size() - (last - first) ? state.limit - (text.size() - (last - first)) : 0;
  // An insert too long for the room is cut to fit without notice; EN_OVERFLOW goes out only when
  // not one character fits, and text and selection then stay as they were. An empty insert never
  // enters this branch, so deleting works even when the text is over the limit.
  if (insert.size() > room) {
    if (room == 0 && !insert.empty()) {
      notify(hwnd, EN_OVERFLOW);
      return false;
    }
    insert = insert.substr(0, room);
  }
  text.replace(first, last - first, insert);
  state.cursor = state.anchor = first + insert.size();
  // Text, cursor and changed flag are all updated before EN_CHANGE, so an owner that queries the
  // field from the notification sees the finished edit.
  pm_store_window_text(hwnd, text);
  state.changed = true;
  invalidate(hwnd);
  notify(hwnd, EN_CHANGE);
  return true;
}

// Leaving the anchor behind is what makes or extends a selection; moving it along collapses one.
// `pos` is not clamped here, so callers pass a position within the text.
void move_cursor(HWND hwnd, EntryFieldState& state, size_t pos, bool extend) {
  state.cursor = pos;
  if (!extend) state.anchor = pos;
  invalidate(hwnd);
}

// The clipboard keys of PM's entry fields, as the EM_ message each stands for; 0 for none.
ULONG clipboard_command(const Key& key) {
  // Folding case lets Ctrl+C work with Shift or Caps Lock too. Other Ctrl characters return 0 at
  // once, without reaching the virtual key tests.
  if (key.ctrl() && (key.flags & KC_CHAR) && !(key.flags & KC_ALT)) {
    switch (std::tolower(key.ch)) {
      case 'c':
        return EM_COPY;
      case 'x':
        return EM_CUT;
      case 'v':
        return EM_PASTE;
      default:
        return 0;
    }
  }
  if (key.flags & KC_VIRTUALKEY) {
    // Ctrl is tested before Shift, so Insert with both held copies.
    if (key.vk == VK_INSERT && key.ctrl()) return EM_COPY;
    if (key.vk == VK_INSERT && key.shift()) return EM_PASTE;
    if (key.vk == VK_DELETE && key.shift()) return EM_CUT;
  }
  return 0;
}

std::string selected_text(HWND hwnd, const EntryFieldState& state) {
  std::string text = text_of(hwnd);
  // Both ends are clamped, so a selection left beyond a shortened text yields an empty string
  // rather than an out-of-range substr.
  size_t first = std::min({state.anchor, state.cursor, text.size()});
  size_t last = std::min(std::max(state.anchor, state.cursor), text.size());
  return text.substr(first, last - first);
}

bool copy_selection(HWND hwnd, const EntryFieldState& state) {
  if (state.anchor == state.cursor || (pm_window_style(hwnd) & ES_UNREADABLE)) return false;
  pm_clipboard_copy(selected_text(hwnd, state));
  return true;
}

// What a paste puts in: the clipboard's first line, without control characters.
std::string pasted_text() {
  std::string text = pm_clipboard_text();
  // "one\r\ntwo" gives "one"; without a line break find_first_of returns npos and the whole text
  // stays.
  text = text.substr(0, text.find_first_of("\r\n"));
  // The cast matters where char is signed: bytes from 0x80 up would be negative, compare below
  // 0x20 and be dropped.
  std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  return text;
}

bool handle_key(HWND hwnd, EntryFieldState& state, const Key& key) {
  std::string text = text_of(hwnd);
  state.cursor = std::min(state.cursor, text.size());
  state.anchor = std::min(state.anchor, text.size());
  bool has_selection = state.cursor != state.anchor;
  // This must come before the key switch, where Insert would toggle overwrite and Delete would
  // remove text without copying it. The key counts as handled whatever the command achieves.
  if (ULONG command = clipboard_command(key)) {
    if (command == EM_PASTE)
      pm_clipboard_paste(hwnd);
    else
      WinSendMsg(hwnd, command, nullptr, nullptr);
    return true;
  }
  if (key.ctrl() && (key.flags & KC_CHAR) && std::tolower(key.ch) == 'a') {
    state.anchor = 0;
    move_cursor(hwnd, state, text.size(), true);
    return true;
  }
  if (key.flags & KC_VIRTUALKEY) {
    switch (key.vk) {
      case VK_LEFT:
        // At position 0 a plain Left still has work to do: it collapses a selection whose cursor
        // end is at the start.
        if (state.cursor > 0)
          move_cursor(hwnd, state, state.cursor - 1, key.shift());
        else if (!key.shift())
          move_cursor(hwnd, state, 0, false);
        return true;
      case VK_RIGHT:
        move_cursor(hwnd, state, std::min(state.cursor + 1, text.size()), key.shift());
        return true;
      case VK_HOME:
        move_cursor(hwnd, state, 0, key.shift());
        return true;
      case VK_END:
        move_cursor(hwnd, state, text.size(), key.shift());
        return true;
      case VK_INSERT:
        state.overwrite = !state.overwrite;
        notify(hwnd, EN_INSERTMODETOGGLE);
        return true;
      case VK_BACKSPACE:
        if (state.read_only) return true;
        if (!has_selection) {
          if (state.cursor == 0) return true;
          // With nothing selected, the neighbouring character is selected so that
          // replace_selection can remove it: cursor 3 and anchor 2 delete index 2. VK_DELETE does
          // the same forwards, with anchor 4 deleting index 3.
          state.anchor = state.cursor - 1;
        }
        replace_selection(hwnd, state, "");
        return true;
      case VK_DELETE:
        if (state.read_only) return true;
        if (!has_selection) {
          if (state.cursor >= text.size()) return true;
          state.anchor = state.cursor + 1;
        }
        replace_selection(hwnd, state, "");
        return true;
      default:
        break;
    }
  }
  if (key.is_char()) {
    if (state.read_only) return true;
    // Overwriting selects the next character so that typing replaces it. That also frees its room:
    // in a full field "abcd" with limit 4 and the cursor at 1, typing X gives "aXcd". At the end
    // of the text the character is appended.
    if (state.overwrite && !has_selection && state.cursor < text.size())
      state.anchor = state.cursor + 1;
    char ch = static_cast<char>(key.ch & 0xFF);
    replace_selection(hwnd, state, std::string_view(&ch, 1));
    return true;
  }
  return false;
}

// The text area inside the border and margin.
RECTL text_area(HWND hwnd) {
  RECTL r = window_rect(hwnd);
  if (pm_window_style(hwnd) & ES_MARGIN) {
    r.xLeft += kBorder + 2;
    r.xRight -= kBorder + 2;
    r.yBottom += kBorder;
    r.yTop -= kBorder;
  }
  return r;
}

void paint_entryfield(HWND hwnd, EntryFieldState& state) {
  gpi::Painter p(hwnd);
  if (!p.active()) return;
  bool enabled = WinIsWindowEnabled(hwnd);
  p.fill(p.rect(), p.background(gpi::kWhite));
  if (pm_window_style(hwnd) & ES_MARGIN) p.field_border(p.rect());
  std::string text = text_of(hwnd);
  std::string shown = entryfield_shown_text(hwnd, text);
  RECTL area = text_area(hwnd);
  LONG width = area.xRight - area.xLeft;
  size_t cursor = std::min(state.cursor, shown.size());
  // Scroll so the cursor stays in view.
  size_t first = std::min(state.first_char, cursor);
  std::string font = p.font();
  // Drops characters on the left until the text before the cursor fits. With 8-unit characters, a
  // width of 82 and the cursor at 20, first rises from 0 to 10. It stops at the cursor at the
  // latest, so a very narrow field still ends the loop.
  while (first < cursor &&
         gpi::text_width(font, std::string_view(shown).substr(first, cursor - first)) > width - 2)
    ++first;
  // Kept in the state so that entryfield_position_at measures clicks from the character painted at
  // the left edge.
  state.first_char = first;
  std::string_view visible = std::string_view(shown).substr(first);
  gpi::Rgb fg = p.foreground(gpi::kBlack);
  p.text(area, visible, fg, DT_LEFT | DT_VCENTER | (enabled ? 0 : DT_HALFTONE));
  size_t sel_first = std::min(state.anchor, state.cursor),
         sel_last = std::max(state.anchor, state.cursor);
  sel_last = std::min(sel_last, shown.size());
  // A selection that ends before the first visible character is skipped; one that starts before it
  // is trimmed to the visible part.
  if (state.focus && sel_first < sel_last && sel_last > first) {
    sel_first = std::max(sel_first, first);
    LONG x0 = area.xLeft +
              gpi::text_width(font, std::string_view(shown).substr(first, sel_first - first));
    std::string_view selected = std::string_view(shown).substr(sel_first, sel_last - sel_first);
    LONG x1 = x0 + gpi::text_width(font, selected);
    LONG lh = gpi::line_height(font);
    LONG bottom = area.yBottom + (area.yTop - area.yBottom - lh) / 2;
    RECTL hilite{x0, bottom, std::min(x1, area.xRight), bottom + lh};
    p.fill(hilite, gpi::kHiliteBackground);
    p.text(RECTL{x0, area.yBottom, area.xRight, area.yTop}, selected, gpi::kHiliteText,
           DT_LEFT | DT_VCENTER);
  }
  if (state.focus && !state.read_only) {
    LONG x =
        area.xLeft + gpi::text_width(font, std::string_view(shown).substr(first, cursor - first));
    LONG lh = gpi::line_height(font);
    LONG bottom = area.yBottom + (area.yTop - area.yBottom - lh) / 2;
    // The caret is 1 unit wide when inserting and 5 when overwriting.
    p.fill(RECTL{x, bottom, x + (state.overwrite ? 5 : 1), bottom + lh}, gpi::kBlack);
  }
}

MRESULT EXPENTRY entryfield_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* state = pm_state<EntryFieldState>(hwnd);
  if (!state && msg != WM_CREATE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE: {
      state = create_state<EntryFieldState>(hwnd);
      auto* data = static_cast<PENTRYFDATA>(PVOIDFROMMP(mp1));
      // A creation block smaller than ENTRYFDATA is ignored, leaving the default limit and an
      // empty selection at 0.
      if (data && data->cb >= sizeof(ENTRYFDATA)) {
        state->limit = data->cchEditLimit;
        state->anchor = data->ichMinSel;
        state->cursor = data->ichMaxSel;
      }
      // Runs after the creation data is read, so a requested limit of 10 with 25 characters of
      // initial text becomes 25.
      state->limit = std::max(state->limit, text_of(hwnd).size());
      state->read_only = class_style(hwnd) & ES_READONLY;
      return mr_bool(false);
    }
    case WM_SETWINDOWPARAMS: {
      auto* params = static_cast<PWNDPARAMS>(PVOIDFROMMP(mp1));
      if (params && (params->fsStatus & WPM_TEXT)) {
        // The limit only grows here: 50 characters raise 32 to 50, and a shorter text set later
        // leaves it at 50. The changed flag is left alone, so EM_QUERYCHANGED reports only edits
        // made through replace_selection.
        state->limit = std::max(state->limit, text_of(hwnd).size());
        state->cursor = state->anchor = state->first_char = 0;
        invalidate(hwnd);
        notify(hwnd, EN_CHANGE);
      }
      break;
    }
    case EM_SETTEXTLIMIT:
      // The new limit may be below the current length. The text is kept, but nothing can be added
      // until enough is deleted or selected for replacement.
      state->limit = SHORT1FROMMP(mp1);
      return mr_bool(true);
    case EM_QUERYCHANGED: {
      bool changed = state->changed;
      // Reading the flag clears it, so each query covers the edits since the previous one.
      state->changed = false;
      return mr_bool(changed);
    }
    case EM_QUERYSEL:
      return MRFROM2SHORT(std::min(state->anchor, state->cursor),
                          std::max(state->anchor, state->cursor));
    case EM_SETSEL: {
      std::string text = text_of(hwnd);
      state->anchor = clamp_pos(text, short1(mp1));
      state->cursor = clamp_pos(text, short2(mp1));
      invalidate(hwnd);
      return mr_bool(true);
    }
    case EM_CLEAR:
    case EM_CUT:
      if (state->read_only || state->anchor == state->cursor) return mr_bool(false);
      // A cut deletes only what was copied: with ES_UNREADABLE the copy is refused and the text
      // stays. EM_CLEAR skips this test and can delete hidden text.
      if (msg == EM_CUT && !copy_selection(hwnd, *state)) return mr_bool(false);
      return mr_bool(replace_selection(hwnd, *state, ""));
    case EM_COPY:
      return mr_bool(copy_selection(hwnd, *state));
    case EM_PASTE:
      if (state->read_only) return mr_bool(false);
      // The string from pasted_text lives until the full call has ended, so the view passed to
      // replace_selection stays valid.
      return mr_bool(replace_selection(hwnd, *state, pasted_text()));
    case EM_QUERYREADONLY:
      return mr_bool(state->read_only);
    case EM_SETREADONLY: {
      bool previous = state->read_only;
      state->read_only = SHORT1FROMMP(mp1) != 0;
      // Keeps the style bit in step with the flag; the mask leaves the other style bits alone.
      WinSetWindowBits(hwnd, QWL_STYLE, state->read_only ? ES_READONLY : 0, ES_READONLY);
      return mr_bool(previous);
    }
    case EM_SETINSERTMODE: {
      bool previous = !state->overwrite;
      state->overwrite = SHORT1FROMMP(mp1) == 0;
      return mr_bool(previous);
    }
    case EM_QUERYFIRSTCHAR:
      return MRFROMSHORT(state->first_char);
    case EM_SETFIRSTCHAR:
      // The next paint may move this again, since it scrolls to keep the cursor in view.
      state->first_char = clamp_pos(text_of(hwnd), short1(mp1));
      invalidate(hwnd);
      return mr_bool(true);
    case WM_CHAR: {
      Key key = decode_key(mp1, mp2);
      if (key.up) break;
      if (handle_key(hwnd, *state, key)) return mr_bool(true);
      break;
    }
    case WM_BUTTON1DOWN: {
      if (!WinIsWindowEnabled(hwnd)) return mr_bool(true);
      WinSetFocus(HWND_DESKTOP, hwnd);
      std::string text = text_of(hwnd);
      size_t pos = entryfield_position_at(hwnd, *state, text, mouse_point(mp1).x);
      move_cursor(hwnd, *state, pos, false);
      return mr_bool(true);
    }
    case WM_SETFOCUS: {
      notify(hwnd, note_focus(hwnd, mp2, state->focus) ? EN_SETFOCUS : EN_KILLFOCUS);
      break;
    }
    case WM_QUERYDLGCODE:
      return MRFROMLONG(DLGC_ENTRYFIELD);
    case WM_PAINT:
      paint_entryfield(hwnd, *state);
      return 0;
    default:
      return control_default(hwnd, msg, mp1, mp2);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

std::string entryfield_shown_text(HWND hwnd, const std::string& text) {
  // One star per character keeps the length equal, so positions found in the shown string are also
  // valid in the real text.
  if (pm_window_style(hwnd) & ES_UNREADABLE) return std::string(text.size(), '*');
  return text;
}

size_t entryfield_position_at(HWND hwnd, const EntryFieldState& state, const std::string& text,
                              LONG x) {
  std::string shown = entryfield_shown_text(hwnd, text);
  LONG left = kBorder + ((pm_window_style(hwnd) & ES_MARGIN) ? 2 : 0);
  size_t first = std::min(state.first_char, shown.size());
  for (size_t pos = first; pos < shown.size(); ++pos) {
    int right = text_width(hwnd, std::string_view(shown).substr(first, pos + 1 - first));
    int left_edge = text_width(hwnd, std::string_view(shown).substr(first, pos - first));
    // The midpoint of each character decides the side: for one spanning 20 to 28 from the left
    // edge, an x below 24 gives the position before it and 24 or more goes on to the next. Clicks
    // beyond the last midpoint give the end of the text.
    if (x < left + (left_edge + right) / 2) return pos;
  }
  return shown.size();
}

const EntryFieldState* entryfield_state(HWND hwnd) { return pm_state<EntryFieldState>(hwnd); }

void register_entryfield_class() { pm_register_system_class(WC_ENTRYFIELD, entryfield_proc, 0, 0); }

}  // namespace pmsfx::controls
