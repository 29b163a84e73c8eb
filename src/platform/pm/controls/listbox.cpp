// List box "#7": items with text and a handle, single or multiple selection (LS_MULTIPLESEL),
// selection walks with LM_QUERYSELECTION, sorted insertion, LN_SELECT and LN_ENTER to the
// owner. A vertical scroll bar runs down the right edge; clicks on it scroll.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/pm/controls/control_common.h"
#include "platform/pm/controls/controls.h"
#include "platform/pm/controls/listbox_state.h"
#include "platform/pm/gpi/painter.h"
#include "platform/pm/gpi/parts.h"

namespace pmsfx::controls {
namespace {

// Runs a list box as a window procedure over a per-window ListBoxState, where the scroll position
// and the keyboard cursor are indexes into the item vector. Keys, clicks and LM_SELECTITEM change
// the selection through select_item, and scroll bar actions go through scroll_to; both redraw and
// then notify the owner. Inserting and deleting adjust the cursor so it stays with its item where
// that item survives. Row height and visible row count are computed when needed, so a resize only
// has to bring the scroll position back into range.
bool multiple(HWND hwnd) { return class_style(hwnd) & (LS_MULTIPLESEL | LS_EXTENDEDSEL); }
bool valid(const ListBoxState& state, LONG index) {
  return index >= 0 && index < static_cast<LONG>(state.items.size());
}
void notify(HWND hwnd, USHORT code) { pm_notify_owner(hwnd, code, MPFROMHWND(hwnd)); }

// Sorted insertion compares without regard to case first, then exactly, so equal words
// keep a stable order.
int compare_items(const std::string& a, const std::string& b) {
  int c = strcasecmp(a.c_str(), b.c_str());
  // "Apple" and "apple" tie in the first comparison, and the exact one then puts "Apple" first.
  return c != 0 ? c : a.compare(b);
}

LONG insert_item(HWND hwnd, ListBoxState& state, LONG where, const char* text) {
  std::string value = text ? text : "";
  LONG count = static_cast<LONG>(state.items.size());
  // Appending is the default, so a position at or past the end also appends: 9 in a list of three
  // gives index 3.
  LONG index = count;
  if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING) {
    // Walks to the first item that must follow the new one, passing equal items, so a second "b"
    // added to a, b, c lands at index 2. The result is sorted only if the list already was in the
    // same direction.
    index = 0;
    while (index < count) {
      int c = compare_items(value, state.items[index].text);
      if (where == LIT_SORTASCENDING ? c < 0 : c > 0) break;
      ++index;
    }
  } else if (where >= 0 && where < count) {
    index = where;
  } else if (where != LIT_END && where < 0) {
    return LIT_ERROR;
  }
  state.items.insert(state.items.begin() + index, ListItem{std::move(value), 0, false});
  // Keeps the cursor on the same item when that item moves down. A cursor of -1 stays, because
  // index is at least 0.
  if (state.cursor >= index) ++state.cursor;
  invalidate(hwnd);
  return index;
}

void ensure_visible(HWND hwnd, ListBoxState& state, LONG index) {
  // Counting at least one row keeps the arithmetic right in a window too low to show one. With 5
  // rows, top 0 and index 7, top becomes 3 and rows 3 to 7 show. Unlike scroll_to, this neither
  // redraws nor sends LN_SCROLL; callers redraw.
  LONG visible = std::max<LONG>(1, listbox_visible_items(hwnd, state));
  if (index < state.top)
    state.top = index;
  else if (index >= state.top + visible)
    state.top = index - visible + 1;
}

// Selects or deselects `index` (LIT_NONE with `select` false: every item) and notifies.
bool select_item(HWND hwnd, ListBoxState& state, LONG index, bool select) {
  if (index == LIT_NONE) {
    for (auto& item : state.items) item.selected = false;
  } else {
    if (!valid(state, index)) return false;
    // Clearing the others first keeps at most one item selected in a single-selection list.
    // Deselecting touches only the given item and leaves the cursor and scroll position alone.
    if (select && !multiple(hwnd))
      for (auto& item : state.items) item.selected = false;
    state.items[index].selected = select;
    if (select) {
      state.cursor = index;
      ensure_visible(hwnd, state, index);
    }
  }
  invalidate(hwnd);
  // Sent last, so an owner querying the selection from LN_SELECT gets the new one. It also goes
  // out when the same item is selected again.
  notify(hwnd, LN_SELECT);
  return true;
}

LONG query_selection(const ListBoxState& state, LONG after) {
  // The search starts after the given item, so callers walk a multiple selection by passing back
  // each result: with 1 and 4 selected, LIT_FIRST gives 1, then 1 gives 4, then 4 gives LIT_NONE.
  LONG start = after == LIT_FIRST ? 0 : after + 1;
  for (LONG i = std::max<LONG>(start, 0); i < static_cast<LONG>(state.items.size()); ++i)
    if (state.items[i].selected) return i;
  return LIT_NONE;
}

LONG search(const ListBoxState& state, USHORT flags, LONG start, const char* text) {
  if (!text) return LIT_ERROR;
  LONG count = static_cast<LONG>(state.items.size());
  std::string needle = text;
  auto matches = [&](const std::string& item) {
    auto eq = [&](char a, char b) {
      return (flags & LSS_CASESENSITIVE)
                 ? a == b
                 : std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
    };
    // Substring wins if LSS_PREFIX is set as well; with neither flag the whole item must match.
    // The length tests below keep std::equal from reading past the end of a shorter item.
    if (flags & LSS_SUBSTRING)
      return std::search(item.begin(), item.end(), needle.begin(), needle.end(), eq) != item.end();
    if (flags & LSS_PREFIX)
      return item.size() >= needle.size() &&
             std::equal(needle.begin(), needle.end(), item.begin(), eq);
    return item.size() == needle.size() &&
           std::equal(needle.begin(), needle.end(), item.begin(), eq);
  };
  LONG first = start == LIT_FIRST ? 0 : start + 1;
  for (LONG n = 0; n < count; ++n) {
    // The search wraps round: in five items with start 3 the order is 4, 0, 1, 2, 3, so the start
    // item is tried last. An empty list never reaches the modulo.
    LONG i = (std::max<LONG>(first, 0) + n) % count;
    if (matches(state.items[i].text)) return i;
  }
  return LIT_NONE;
}

LONG item_at(HWND hwnd, const ListBoxState& state, POINTL point) {
  RECTL rect = window_rect(hwnd);
  LONG height = listbox_item_height(hwnd, state);
  // Window y grows upwards, so rows are counted down from the upper edge. With top 4, rows 16 high
  // and a point 35 below the edge, 35 / 16 is 2 and the item is 6. Points below the last item fail
  // valid and give LIT_NONE.
  LONG from_top = rect.yTop - kBorder - 1 - point.y;
  if (from_top < 0 || point.y < kBorder) return LIT_NONE;
  LONG index = state.top + from_top / height;
  return valid(state, index) ? index : LIT_NONE;
}

void scroll_to(HWND hwnd, ListBoxState& state, LONG top) {
  LONG count = static_cast<LONG>(state.items.size());
  // The last useful top leaves the final page full: 10 items with 4 visible give 6. When
  // everything fits it is 0.
  LONG most = std::max<LONG>(0, count - listbox_visible_items(hwnd, state));
  top = std::clamp<LONG>(top, 0, most);
  // Stopping here avoids a redraw and an LN_SCROLL when the list is already at its end.
  if (top == state.top) return;
  state.top = top;
  invalidate(hwnd);
  notify(hwnd, LN_SCROLL);
}

// A press on the scroll bar: arrows step one item, the rest of the bar a page.
void scroll_bar_press(HWND hwnd, ListBoxState& state, POINTL point) {
  RECTL rect = window_rect(hwnd);
  // A page is one row less than fits, so one row stays in view as context: 6 visible rows move by
  // 5.
  LONG page = std::max<LONG>(1, listbox_visible_items(hwnd, state) - 1);
  // The upper arrow has the larger y values. Between the arrows the middle of the window, not the
  // slider's position, decides between page up and page down.
  if (point.y >= rect.yTop - kBorder - kScrollBarWidth)
    scroll_to(hwnd, state, state.top - 1);
  else if (point.y < rect.yBottom + kBorder + kScrollBarWidth)
    scroll_to(hwnd, state, state.top + 1);
  else if (point.y > (rect.yTop + rect.yBottom) / 2)
    scroll_to(hwnd, state, state.top - page);
  else
    scroll_to(hwnd, state, state.top + page);
}

bool handle_key(HWND hwnd, ListBoxState& state, const Key& key) {
  LONG count = static_cast<LONG>(state.items.size());
  // Handled before the empty check, so Enter reaches the owner even with no items.
  if (key.is_enter()) {
    notify(hwnd, LN_ENTER);
    return true;
  }
  if (count == 0) return false;
  // With no cursor (-1), both Up and Down lead to item 0.
  LONG target = state.cursor;
  if (key.is_virtual(VK_UP))
    target = std::max<LONG>(0, state.cursor - 1);
  else if (key.is_virtual(VK_DOWN))
    target = std::min(count - 1, state.cursor + 1);
  else if (key.is_virtual(VK_HOME))
    target = 0;
  else if (key.is_virtual(VK_END))
    target = count - 1;
  else if (key.is_virtual(VK_PAGEUP))
    target = std::max<LONG>(0, state.cursor - listbox_visible_items(hwnd, state));
  else if (key.is_virtual(VK_PAGEDOWN))
    target = std::min(count - 1, state.cursor + listbox_visible_items(hwnd, state));
  else if (key.is_space() && multiple(hwnd) && valid(state, state.cursor)) {
    select_item(hwnd, state, state.cursor, !state.items[state.cursor].selected);
    return true;
  } else {
    return false;
  }
  // Page down can still give -1 here, when there is no cursor and not one full row fits.
  target = std::max<LONG>(target, 0);
  // In a multiple-selection list the keys move only the cursor and Space toggles the item under
  // it; in a single-selection list the selection follows the cursor and LN_SELECT is sent.
  if (multiple(hwnd)) {
    state.cursor = target;
    ensure_visible(hwnd, state, target);
    invalidate(hwnd);
  } else {
    select_item(hwnd, state, target, true);
  }
  return true;
}

void paint_listbox(HWND hwnd, const ListBoxState& state) {
  gpi::Painter p(hwnd);
  if (!p.active()) return;
  bool enabled = WinIsWindowEnabled(hwnd);
  gpi::Rgb bg = p.background(gpi::kWhite), fg = p.foreground(gpi::kBlack);
  p.fill(p.rect(), bg);
  p.field_border(p.rect());
  LONG height = listbox_item_height(hwnd, state);
  LONG right = p.width() - kBorder - kScrollBarWidth;
  LONG top = p.height() - kBorder;
  for (LONG i = std::max<LONG>(0, state.top);
       i < static_cast<LONG>(state.items.size()) && top > kBorder; ++i) {
    // The last row is cut at the border when only part of it fits.
    RECTL row{kBorder, std::max<LONG>(kBorder, top - height), right, top};
    const ListItem& item = state.items[i];
    if (item.selected) p.fill(row, gpi::kHiliteBackground);
    p.text(RECTL{row.xLeft + 2, row.yBottom, row.xRight, row.yTop}, item.text,
           item.selected ? gpi::kHiliteText : fg,
           DT_LEFT | DT_VCENTER | (enabled ? 0 : DT_HALFTONE));
    if (state.focus && i == state.cursor) p.focus_rect(row);
    top -= height;
  }
  RECTL bar{right, kBorder, p.width() - kBorder, p.height() - kBorder};
  gpi::vertical_scroll_bar(p, bar, state.top, listbox_visible_items(hwnd, state),
                           static_cast<LONG>(state.items.size()));
}

MRESULT EXPENTRY listbox_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* state = pm_state<ListBoxState>(hwnd);
  if (!state && msg != WM_CREATE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE:
      create_state<ListBoxState>(hwnd);
      return mr_bool(false);
    case LM_QUERYITEMCOUNT:
      return MRFROMSHORT(static_cast<USHORT>(state->items.size()));
    case LM_INSERTITEM:
      return mr_long(
          insert_item(hwnd, *state, short1(mp1), static_cast<const char*>(PVOIDFROMMP(mp2))));
    case LM_DELETEITEM: {
      LONG index = short1(mp1);
      if (!valid(*state, index)) return mr_long(LIT_ERROR);
      state->items.erase(state->items.begin() + index);
      // With the cursor at 3, deleting item 1 moves it to 2. Deleting the last item while the
      // cursor is on it moves the cursor to the new last one, or to -1 when the list becomes
      // empty.
      if (state->cursor > index || state->cursor >= static_cast<LONG>(state->items.size()))
        --state->cursor;
      state->top =
          std::min<LONG>(state->top, std::max<LONG>(0, static_cast<LONG>(state->items.size()) - 1));
      invalidate(hwnd);
      return MRFROMSHORT(static_cast<USHORT>(state->items.size()));
    }
    case LM_DELETEALL:
      state->items.clear();
      state->top = 0;
      state->cursor = -1;
      invalidate(hwnd);
      return mr_bool(true);
    case LM_SELECTITEM:
      return mr_bool(select_item(hwnd, *state, short1(mp1), SHORT1FROMMP(mp2) != 0));
    case LM_QUERYSELECTION:
      return mr_long(query_selection(*state, short1(mp1)));
    case LM_SETITEMTEXT: {
      LONG index = short1(mp1);
      if (!valid(*state, index)) return mr_bool(false);
      auto* text = static_cast<const char*>(PVOIDFROMMP(mp2));
      // The item keeps its place, even in a list built by sorted insertion.
      state->items[index].text = text ? text : "";
      invalidate(hwnd);
      return mr_bool(true);
    }
    case LM_QUERYITEMTEXTLENGTH: {
      LONG index = short1(mp1);
      if (!valid(*state, index)) return mr_long(LIT_ERROR);
      return mr_long(static_cast<LONG>(state->items[index].text.size()));
    }
    case LM_QUERYITEMTEXT: {
      LONG index = short1(mp1);
      size_t room = SHORT2FROMMP(mp1);
      auto* buffer = static_cast<char*>(PVOIDFROMMP(mp2));
      // A room of 0 has to be turned away here, because room - 1 below would wrap to a huge size.
      if (!valid(*state, index) || !buffer || room == 0) return mr_long(0);
      const std::string& text = state->items[index].text;
      // One byte is kept for the terminator: "kernel" with room 5 is copied as "kern" and returns
      // 4.
      size_t n = std::min(text.size(), room - 1);
      std::memcpy(buffer, text.data(), n);
      buffer[n] = '\0';
      return mr_long(static_cast<LONG>(n));
    }
    case LM_SETITEMHANDLE: {
      LONG index = short1(mp1);
      if (!valid(*state, index)) return mr_bool(false);
      state->items[index].handle = LONGFROMMP(mp2);
      return mr_bool(true);
    }
    case LM_QUERYITEMHANDLE: {
      LONG index = short1(mp1);
      return MRFROMLONG(valid(*state, index) ? state->items[index].handle : 0);
    }
    case LM_SEARCHSTRING:
      return mr_long(search(*state, SHORT1FROMMP(mp1), short2(mp1),
                            static_cast<const char*>(PVOIDFROMMP(mp2))));
    case LM_SETTOPINDEX:
      if (!valid(*state, short1(mp1))) return mr_bool(false);
      // A valid index can still be lowered to the last full page: asking for 9 with 10 items and 4
      // visible gives top 6.
      scroll_to(hwnd, *state, short1(mp1));
      return mr_bool(true);
    case LM_QUERYTOPINDEX:
      return mr_long(state->items.empty() ? LIT_NONE : state->top);
    case LM_SETITEMHEIGHT:
      // At least 1, because the height is used as a divisor and 0 in this field means the font's
      // line height.
      state->item_height = std::max<LONG>(1, long_from(mp1));
      invalidate(hwnd);
      return mr_bool(true);
    case WM_BUTTON1DOWN: {
      if (!WinIsWindowEnabled(hwnd)) return mr_bool(true);
      WinSetFocus(HWND_DESKTOP, hwnd);
      POINTL point = mouse_point(mp1);
      RECTL rect = window_rect(hwnd);
      // Must be tested before item_at, which looks only at y and would take a press on the bar for
      // a click on a row.
      if (point.x >= rect.xRight - kBorder - kScrollBarWidth) {
        scroll_bar_press(hwnd, *state, point);
        return mr_bool(true);
      }
      LONG index = item_at(hwnd, *state, point);
      if (index == LIT_NONE) return mr_bool(true);
      if (multiple(hwnd)) {
        // Set here because select_item moves the cursor only when selecting, and this click may
        // deselect.
        state->cursor = index;
        select_item(hwnd, *state, index, !state->items[index].selected);
      } else {
        select_item(hwnd, *state, index, true);
      }
      return mr_bool(true);
    }
    case WM_BUTTON1DBLCLK: {
      LONG index = item_at(hwnd, *state, mouse_point(mp1));
      if (index != LIT_NONE) notify(hwnd, LN_ENTER);
      return mr_bool(true);
    }
    case WM_CHAR: {
      Key key = decode_key(mp1, mp2);
      if (!key.up && handle_key(hwnd, *state, key)) return mr_bool(true);
      break;
    }
    case WM_SETFOCUS:
      notify(hwnd, note_focus(hwnd, mp2, state->focus) ? LN_SETFOCUS : LN_KILLFOCUS);
      break;
    case WM_SIZE:
      // Passing the current top clamps it to the new size: if a list of 10 grows from 4 to 8
      // visible rows, top 6 becomes 2.
      scroll_to(hwnd, *state, state->top);
      break;
    case WM_VSCROLL: {
      LONG page = std::max<LONG>(1, listbox_visible_items(hwnd, *state) - 1);
      if (auto top = scroll_request(mp2, state->top, page)) scroll_to(hwnd, *state, *top);
      return 0;
    }
    case WM_PAINT:
      paint_listbox(hwnd, *state);
      return 0;
    default:
      return control_default(hwnd, msg, mp1, mp2);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

const ListBoxState* listbox_state(HWND hwnd) { return pm_state<ListBoxState>(hwnd); }

LONG listbox_item_height(HWND hwnd, const ListBoxState& state) {
  return state.item_height > 0 ? state.item_height : line_height(hwnd) + 1;
}

LONG listbox_visible_items(HWND hwnd, const ListBoxState& state) {
  RECTL rect = window_rect(hwnd);
  // Only full rows count: 100 units inside the borders with 16-unit rows give 6. A window smaller
  // than its borders gives 0, so callers that need a step or a row raise the result to 1.
  return std::max<LONG>(
      0, (rect.yTop - rect.yBottom - 2 * kBorder) / listbox_item_height(hwnd, state));
}

void register_listbox_class() { pm_register_system_class(WC_LISTBOX, listbox_proc, 0, 0); }

}  // namespace pmsfx::controls
