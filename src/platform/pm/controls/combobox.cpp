// Combination box "#2": an entry field (id CBID_EDIT) above a list box (id CBID_LIST), both
// owned by the combination box. CBS_SIMPLE shows the list always, as a child below the entry;
// CBS_DROPDOWN and CBS_DROPDOWNLIST show it on request (the button at the right of the entry
// part, Alt+Down or F4, CBM_SHOWLIST) as PM drops it down: a window of the desktop just below
// the entry part, above every other window, as tall as the combination box reaches below its
// entry (the toolkit's layout gives it that room) or, when it reaches no lower, a few items.
// A click on an item, Enter or Escape closes it again. LM_ messages go to the list; choosing
// an item puts its text in the entry part. Keys the entry part uses go to it, so typing into
// the combination box edits its text; Up and Down step through the list. The combination
// box's window text is the entry part's text.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/pm/controls/control_common.h"
#include "platform/pm/controls/controls.h"
#include "platform/pm/controls/listbox_state.h"
#include "platform/pm/gpi/painter.h"
#include "platform/pm/gpi/parts.h"

namespace pmsfx::controls {
namespace {

struct ComboState {
  HWND entry = NULLHANDLE;
  HWND list = NULLHANDLE;
  bool list_showing = false;
  bool dropped = false;     // the list is a desktop window below the entry part
  bool keyboard = false;    // the list's selection is being moved by a key
  bool forwarding = false;  // a key is with the entry part (what it leaves comes back here)
  bool syncing = false;     // the entry's text is being set by the combination box itself
};

constexpr LONG kDropItems = 8;  // items a drop-down list shows when the box reaches no lower

ULONG kind_of(HWND hwnd) {
  return class_style(hwnd) & (CBS_SIMPLE | CBS_DROPDOWN | CBS_DROPDOWNLIST);
}
void notify(HWND hwnd, USHORT code) { pm_notify_owner(hwnd, code, MPFROMHWND(hwnd)); }

// Entry part along the top, list filling the rest below it.
void place_parts(HWND hwnd, ComboState& state) {
  RECTL rect = window_rect(hwnd);
  LONG cx = rect.xRight - rect.xLeft, cy = rect.yTop - rect.yBottom;
  LONG entry_h = std::min<LONG>(kComboEntryHeight, cy);
  LONG button = kind_of(hwnd) == CBS_SIMPLE ? 0 : kComboButtonWidth;
  WinSetWindowPos(state.entry, NULLHANDLE, 0, cy - entry_h, std::max<LONG>(0, cx - button), entry_h,
                  SWP_MOVE | SWP_SIZE);
  if (!state.dropped)
    WinSetWindowPos(state.list, NULLHANDLE, 0, 0, cx, std::max<LONG>(0, cy - entry_h),
                    SWP_MOVE | SWP_SIZE);
}

// Height of the dropped list: the room the combination box has below its entry part, else
// up to kDropItems items.
LONG drop_height(HWND hwnd, const ComboState& state) {
  RECTL rect = window_rect(hwnd);
  LONG below = rect.yTop - rect.yBottom - kComboEntryHeight;
  const ListBoxState* list = listbox_state(state.list);
  LONG item = list ? listbox_item_height(state.list, *list) : 16;
  LONG count = list ? static_cast<LONG>(list->items.size()) : 0;
  LONG fewest = item + 2 * kBorder;
  if (below >= fewest) return below;
  return std::clamp<LONG>(count, 1, kDropItems) * item + 2 * kBorder;
}

void drop_list(HWND hwnd, ComboState& state) {
  RECTL rect = window_rect(hwnd);
  LONG entry_h = std::min<LONG>(kComboEntryHeight, rect.yTop - rect.yBottom);
  POINTL below{0, rect.yTop - entry_h};
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &below, 1);
  LONG height = drop_height(hwnd, state);
  state.dropped = WinSetParent(state.list, HWND_DESKTOP, FALSE) != FALSE;
  WinSetWindowPos(state.list, HWND_TOP, below.x, below.y - height, rect.xRight - rect.xLeft, height,
                  SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
  // The item in the entry part is the one shown first.
  LONG selected = static_cast<SHORT>(
      SHORT1FROMMR(WinSendMsg(state.list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)));
  if (selected >= 0) WinSendMsg(state.list, LM_SETTOPINDEX, MPFROMSHORT(selected), 0);
}

void take_list_back(HWND hwnd, ComboState& state) {
  if (WinQueryFocus(HWND_DESKTOP) == state.list) WinSetFocus(HWND_DESKTOP, state.entry);
  WinShowWindow(state.list, FALSE);
  if (state.dropped) WinSetParent(state.list, hwnd, FALSE);
  state.dropped = false;
  place_parts(hwnd, state);
}

void show_list(HWND hwnd, ComboState& state, bool show) {
  if (kind_of(hwnd) == CBS_SIMPLE) show = true;
  if (state.list_showing == show) return;
  state.list_showing = show;
  if (kind_of(hwnd) == CBS_SIMPLE)
    WinShowWindow(state.list, show);
  else if (show)
    drop_list(hwnd, state);
  else
    take_list_back(hwnd, state);
  invalidate(hwnd);
  if (show) notify(hwnd, CBN_SHOWLIST);
}

// CBS_DROPDOWNLIST: a typed letter chooses the next item that begins with it.
bool choose_by_letter(ComboState& state, char letter) {
  const ListBoxState* list = listbox_state(state.list);
  if (!list || list->items.empty()) return false;
  LONG count = static_cast<LONG>(list->items.size());
  LONG current = static_cast<SHORT>(
      SHORT1FROMMR(WinSendMsg(state.list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)));
  for (LONG step = 1; step <= count; ++step) {
    LONG i = ((current < 0 ? -1 : current) + step) % count;
    const std::string& text = list->items[static_cast<size_t>(i)].text;
    if (!text.empty() && std::tolower(static_cast<unsigned char>(text[0])) ==
                             std::tolower(static_cast<unsigned char>(letter))) {
      WinSendMsg(state.list, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
      return true;
    }
  }
  return false;
}

MRESULT combo_key(HWND hwnd, ComboState& state, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Key key = decode_key(mp1, mp2);
  if (key.up || state.forwarding) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  const bool drops = kind_of(hwnd) != CBS_SIMPLE;
  if (drops && ((key.is_virtual(VK_DOWN) && (key.flags & KC_ALT)) || key.is_virtual(VK_F4))) {
    show_list(hwnd, state, !state.list_showing);
    return mr_bool(true);
  }
  if (drops && state.list_showing && (key.is_virtual(VK_ESC) || key.is_enter())) {
    show_list(hwnd, state, false);
    if (key.is_enter()) notify(hwnd, CBN_ENTER);
    return mr_bool(true);
  }
  if (key.is_virtual(VK_UP) || key.is_virtual(VK_DOWN) || key.is_virtual(VK_PAGEUP) ||
      key.is_virtual(VK_PAGEDOWN)) {
    state.keyboard = true;
    MRESULT r = WinSendMsg(state.list, msg, mp1, mp2);
    state.keyboard = false;
    return r;
  }
  if (kind_of(hwnd) == CBS_DROPDOWNLIST) {
    if (key.is_char() && !key.ctrl() && choose_by_letter(state, static_cast<char>(key.ch)))
      return mr_bool(true);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
  // Everything else is the entry part's: typing, editing keys, the clipboard.
  if (key.is_enter() || key.is_virtual(VK_TAB) || key.is_virtual(VK_BACKTAB) ||
      key.is_virtual(VK_ESC) || (key.flags & KC_ALT))
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  state.forwarding = true;
  MRESULT r = WinSendMsg(state.entry, msg, mp1, mp2);
  state.forwarding = false;
  return r;
}

void set_entry_text(ComboState& state, const std::string& text) {
  state.syncing = true;
  WinSetWindowText(state.entry, text.c_str());
  state.syncing = false;
}

// The dropped list closes when the focus leaves the combination box and its list.
void close_when_focus_left(HWND hwnd, ComboState& state) {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  if (state.dropped && focus != hwnd && focus != state.entry && focus != state.list)
    show_list(hwnd, state, false);
}

// Notifications from the two parts arrive here, as their owner.
MRESULT from_part(HWND hwnd, ComboState& state, USHORT id, USHORT code) {
  if ((id == CBID_EDIT && code == EN_KILLFOCUS) || (id == CBID_LIST && code == LN_KILLFOCUS))
    close_when_focus_left(hwnd, state);
  if (id == CBID_EDIT) {
    if (code == EN_CHANGE) {
      pm_store_window_text(hwnd, text_of(state.entry));
      if (!state.syncing) notify(hwnd, CBN_EFCHANGE);
    } else if (code == EN_SCROLL) {
      notify(hwnd, CBN_EFSCROLL);
    }
    return 0;
  }
  if (id == CBID_LIST) {
    if (code == LN_SELECT) {
      LONG index = static_cast<SHORT>(
          SHORT1FROMMR(WinSendMsg(state.list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)));
      if (index >= 0) {
        LONG length = static_cast<SHORT>(
            SHORT1FROMMR(WinSendMsg(state.list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(index), 0)));
        std::string text(static_cast<size_t>(std::max<LONG>(length, 0)) + 1, '\0');
        WinSendMsg(state.list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, text.size()),
                   MPFROMP(text.data()));
        text.resize(std::strlen(text.c_str()));
        set_entry_text(state, text);
      }
      notify(hwnd, CBN_LBSELECT);
      // A click on an item of the dropped list chooses it and closes the list.
      if (state.dropped && !state.keyboard && index >= 0) show_list(hwnd, state, false);
    } else if (code == LN_ENTER) {
      if (kind_of(hwnd) != CBS_SIMPLE) show_list(hwnd, state, false);
      notify(hwnd, CBN_ENTER);
    } else if (code == LN_SCROLL) {
      notify(hwnd, CBN_LBSCROLL);
    }
  }
  return 0;
}

// The entry and list parts paint themselves; the combination box draws its drop-down
// button. The rest of its rectangle shows what lies beneath while the list is hidden.
void paint_combobox(HWND hwnd) {
  gpi::Painter p(hwnd);
  if (!p.active() || kind_of(hwnd) == CBS_SIMPLE) return;
  LONG entry_h = std::min<LONG>(kComboEntryHeight, p.height());
  RECTL button{p.width() - kComboButtonWidth, p.height() - entry_h, p.width(), p.height()};
  gpi::button_face(p, button, false);
  gpi::arrow(p, button, gpi::Arrow::down, WinIsWindowEnabled(hwnd) ? gpi::kBlack : gpi::kDarkGray);
}

MRESULT EXPENTRY combobox_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* state = pm_state<ComboState>(hwnd);
  if (!state && msg != WM_CREATE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  if (msg >= LM_QUERYITEMCOUNT && msg <= LM_DELETEALL)
    return WinSendMsg(state->list, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE: {
      state = create_state<ComboState>(hwnd);
      auto* create = static_cast<PCREATESTRUCT>(PVOIDFROMMP(mp2));
      ULONG kind = kind_of(hwnd);
      ULONG entry_style =
          WS_VISIBLE | ES_AUTOSCROLL | ES_MARGIN | (kind == CBS_DROPDOWNLIST ? ES_READONLY : 0);
      state->entry = WinCreateWindow(hwnd, WC_ENTRYFIELD, text_of(hwnd).c_str(), entry_style, 0, 0,
                                     0, 0, hwnd, HWND_TOP, CBID_EDIT, nullptr, nullptr);
      state->list = WinCreateWindow(hwnd, WC_LISTBOX, "",
                                    (kind == CBS_SIMPLE ? WS_VISIBLE : 0) | LS_NOADJUSTPOS, 0, 0, 0,
                                    0, hwnd, HWND_TOP, CBID_LIST, nullptr, nullptr);
      if (!state->entry || !state->list) return mr_bool(true);  // creation fails
      state->list_showing = kind == CBS_SIMPLE;
      if (create) place_parts(hwnd, *state);
      return mr_bool(false);
    }
    case WM_SIZE:
      place_parts(hwnd, *state);
      break;
    case WM_SETWINDOWPARAMS: {
      auto* params = static_cast<PWNDPARAMS>(PVOIDFROMMP(mp1));
      if (params && (params->fsStatus & WPM_TEXT) && !state->syncing)
        set_entry_text(*state, text_of(hwnd));
      invalidate(hwnd);
      break;
    }
    case WM_CONTROL:
      return from_part(hwnd, *state, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    case CBM_SHOWLIST:
      show_list(hwnd, *state, SHORT1FROMMP(mp1) != 0);
      return mr_bool(true);
    case CBM_ISLISTSHOWING:
      return mr_bool(state->list_showing);
    case CBM_HILITE:
      invalidate(hwnd);
      return mr_bool(false);
    case EM_SETTEXTLIMIT:
    case EM_QUERYCHANGED:
    case EM_QUERYSEL:
    case EM_SETSEL:
    case EM_QUERYREADONLY:
    case EM_SETREADONLY:
      return WinSendMsg(state->entry, msg, mp1, mp2);
    case WM_BUTTON1DOWN: {
      if (!WinIsWindowEnabled(hwnd)) return mr_bool(true);
      WinSetFocus(HWND_DESKTOP, state->entry);
      RECTL rect = window_rect(hwnd);
      POINTL point = mouse_point(mp1);
      bool on_button =
          point.x >= rect.xRight - kComboButtonWidth && point.y >= rect.yTop - kComboEntryHeight;
      if (on_button || kind_of(hwnd) == CBS_DROPDOWNLIST)
        show_list(hwnd, *state, !state->list_showing);
      return mr_bool(true);
    }
    case WM_CHAR:
      return combo_key(hwnd, *state, msg, mp1, mp2);
    case WM_DESTROY:
      // A dropped list is no child of the box: it goes with it.
      if (state->dropped && WinIsWindow(0, state->list)) WinDestroyWindow(state->list);
      state->dropped = false;
      break;
    case WM_SETFOCUS:
      if (SHORT1FROMMP(mp2)) WinSetFocus(HWND_DESKTOP, state->entry);
      break;
    case WM_ENABLE:
      WinEnableWindow(state->entry, SHORT1FROMMP(mp1));
      WinEnableWindow(state->list, SHORT1FROMMP(mp1));
      invalidate(hwnd);
      break;
    case WM_QUERYDLGCODE:
      return MRFROMLONG(DLGC_ENTRYFIELD);
    case WM_PAINT:
      paint_combobox(hwnd);
      return 0;
    default:
      return control_default(hwnd, msg, mp1, mp2);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

ComboParts combobox_parts(HWND hwnd) {
  auto* state = pm_state<ComboState>(hwnd);
  if (!state) return {};
  return ComboParts{state->entry, state->list, state->list_showing};
}

void register_combobox_class() { pm_register_system_class(WC_COMBOBOX, combobox_proc, 0, 0); }

}  // namespace pmsfx::controls
