// Spin button "#32": a value within limits (SPBM_SETLIMITS) or an index into an array of
// texts (SPBM_SETARRAY), stepped by the arrows at its right edge or the Up and Down keys,
// wrapping at either end as OS/2's spin buttons do; Home and End go to either end. Without
// limits or an array (a page's spin button has neither) the arrows step the number its text
// holds. Typing edits the text at its end (Backspace takes the last character back); with an
// array a letter spins to the next value that begins with it. The window text is the value
// shown.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pm/controls/control_common.h"
#include "platform/pm/controls/controls.h"
#include "platform/pm/gpi/painter.h"
#include "platform/pm/gpi/parts.h"

namespace pmsfx::controls {
namespace {

// Runs a spin button as a window procedure over one SpinState per window. Messages and keys arrive
// in spinbutton_proc, which hands steps to spin, direct jumps to set_value and typing to
// edit_text; each of these updates the window text and tells the owner SPBN_CHANGE. A non-empty
// `texts` means an array, `numeric` means limits, and neither means free text, where the window
// text alone holds the number. With limits, the text can differ from `value` while a number is
// being typed, because only a complete number within the limits is taken over.
struct SpinState {
  LONG lower = 0;
  LONG upper = 0;
  LONG value = 0;                  // the number, or the index into `texts`
  std::vector<std::string> texts;  // SPBM_SETARRAY (copied)
  bool numeric = false;            // limits were set: show the number
  bool focus = false;
};

void notify(HWND hwnd, USHORT code) { pm_notify_owner(hwnd, code, MPFROMHWND(hwnd)); }

// The index is clamped to the array, so with three texts a value of 5 would give the last one and
// not read past the end.
std::string shown(const SpinState& state) {
  if (!state.texts.empty())
    return state.texts[std::clamp<LONG>(state.value, 0, static_cast<LONG>(state.texts.size()) - 1)];
  return std::to_string(state.value);
}

// In free text mode the window text is the only record of the number, so it is left alone here;
// writing `value` over it would lose what was typed or set.
void show_value(HWND hwnd, SpinState& state) {
  if (!state.texts.empty() || state.numeric) pm_store_window_text(hwnd, shown(state));
  invalidate(hwnd);
}

// With an array the limits are its index range, whatever `lower` and `upper` hold: four texts give
// 0 to 3.
LONG low(const SpinState& s) { return s.texts.empty() ? s.lower : 0; }
LONG high(const SpinState& s) {
  return s.texts.empty() ? s.upper : static_cast<LONG>(s.texts.size()) - 1;
}

// The automation's question for the values offered (spinbutton_values), answered on the
// button's thread; a message number of the class's own, beside PM's SPBM_ range.
constexpr ULONG kSpinQueryValues = SPBM_OVERRIDESETLIMITS + 0x40;
// Travels by pointer inside a message and is filled in place by list_values. The limit bounds a
// list counted out from numeric limits; an array is copied whole.
struct ValuesQuery {
  std::size_t limit;
  std::vector<std::string> values;
};

void list_values(const SpinState& state, ValuesQuery& query) {
  if (!state.texts.empty()) {
    query.values = state.texts;
    return;
  }
  if (!state.numeric) return;
  // The cap keeps wide limits from building a huge list: limits 1 to 100000 with a limit of 50
  // stop after "50".
  for (LONG v = low(state); v <= high(state) && query.values.size() < query.limit; ++v)
    query.values.push_back(std::to_string(v));
}

bool free_text(const SpinState& s) { return s.texts.empty() && !s.numeric; }

void spin(HWND hwnd, SpinState& state, LONG steps) {
  if (free_text(state)) {
    // strtol reads the leading number and gives 0 for text without one, so "7 days" stepped by 1
    // becomes "8" and an empty text becomes "1". There are no limits here, hence no wrapping.
    std::string text = text_of(hwnd);
    pm_store_window_text(hwnd, std::to_string(std::strtol(text.c_str(), nullptr, 10) + steps));
    invalidate(hwnd);
    notify(hwnd, steps > 0 ? SPBN_UPARROW : SPBN_DOWNARROW);
    notify(hwnd, SPBN_CHANGE);
    return;
  }
  LONG lo = low(state), hi = high(state);
  // Limits given upside down leave the value as it is; the span below would be zero or negative,
  // and zero cannot be divided by.
  if (hi < lo) return;
  LONG span = hi - lo + 1;
  // C++ remainders keep the sign of the dividend, so the span is added once and the remainder
  // taken again. With limits 1 to 12, stepping 12 by 1 gives offset 12 % 12 = 0 and value 1;
  // stepping 1 by -1 gives (-1 + 12) % 12 = 11 and value 12.
  LONG offset = ((state.value - lo + steps) % span + span) % span;
  state.value = lo + offset;
  // Value and text are both in place before the owner is told, so a handler that queries the
  // button reads the new value.
  show_value(hwnd, state);
  notify(hwnd, steps > 0 ? SPBN_UPARROW : SPBN_DOWNARROW);
  notify(hwnd, SPBN_CHANGE);
}

// Does no range check: callers pass a value already between low and high, either tested first,
// taken from the limits, or found as an index in the array.
void set_value(HWND hwnd, SpinState& state, LONG value) {
  state.value = value;
  show_value(hwnd, state);
  notify(hwnd, SPBN_CHANGE);
}

// Typing: the text grows or shrinks at its end; a number within the limits becomes the value.
bool edit_text(HWND hwnd, SpinState& state, const Key& key) {
  if (!state.texts.empty()) {
    if (!key.is_char()) return false;
    LONG count = static_cast<LONG>(state.texts.size());
    // The search starts after the current entry and ends on it: with five texts and value 3 it
    // tries 4, 0, 1, 2, 3. Pressing the same letter again therefore walks through all its matches,
    // and a sole match is found again.
    for (LONG step = 1; step <= count; ++step) {
      LONG i = (state.value + step) % count;
      const std::string& t = state.texts[static_cast<size_t>(i)];
      if (!t.empty() && std::tolower(static_cast<unsigned char>(t[0])) ==
                            std::tolower(static_cast<unsigned char>(key.ch))) {
        set_value(hwnd, state, i);
        return true;
      }
    }
    // A letter without a match is still used up, so it does not travel on to the owner as an
    // unhandled key.
    return true;
  }
  std::string text = text_of(hwnd);
  if (key.is_virtual(VK_BACKSPACE)) {
    if (!text.empty()) text.pop_back();
  } else if (key.is_char() && !key.ctrl()) {
    // With limits set, anything but a digit is swallowed, except a minus sign as the first
    // character.
    if (state.numeric && !std::isdigit(key.ch) && !(key.ch == '-' && text.empty())) return true;
    text += static_cast<char>(key.ch);
  } else {
    return false;
  }
  pm_store_window_text(hwnd, text);
  char* end = nullptr;
  LONG number = std::strtol(text.c_str(), &end, 10);
  // An unfinished entry stays in the text without touching the value. With limits 10 to 50, typing
  // "2" leaves the value alone and "25" sets it to 25. A lone "-" fails because strtol stops
  // before it, and an empty text is excluded since it would read as 0.
  if (state.numeric && !text.empty() && *end == 0 && number >= low(state) && number <= high(state))
    state.value = number;
  invalidate(hwnd);
  // Sent for each edit, even when the value stays the same, because the text has changed.
  notify(hwnd, SPBN_CHANGE);
  return true;
}

// The low half of mp2 chooses the form: 0 means mp1 points to a LONG, anything else is the size in
// bytes of a character buffer at mp1. With an array the LONG is the index, not the text.
MRESULT query_value(HWND hwnd, SpinState& state, MPARAM mp1, MPARAM mp2) {
  USHORT size = SHORT1FROMMP(mp2);
  if (size == 0) {
    if (auto* out = static_cast<PLONG>(PVOIDFROMMP(mp1))) {
      // Free text does not keep `value` up to date, so the number is read from the text itself.
      if (state.texts.empty() && !state.numeric) {
        std::string text = text_of(hwnd);
        *out = std::strtol(text.c_str(), nullptr, 10);
      } else {
        *out = state.value;
      }
    }
    return mr_bool(true);
  }
  auto* buffer = static_cast<char*>(PVOIDFROMMP(mp1));
  if (!buffer) return mr_bool(false);
  std::string text = text_of(hwnd);
  // One byte is kept for the terminator: a size of 4 turns "12345" into "123". A size of 0 was
  // dealt with above, so the subtraction cannot go below zero.
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return mr_bool(true);
}

void paint_spinbutton(HWND hwnd, const SpinState& state) {
  gpi::Painter p(hwnd);
  if (!p.active()) return;
  bool enabled = WinIsWindowEnabled(hwnd);
  // In a window narrower than the arrow column the arrows take the whole width and the field
  // shrinks to nothing, not to a negative width.
  LONG arrows = std::min<LONG>(kSpinArrowWidth, p.width());
  RECTL field{0, 0, p.width() - arrows, p.height()};
  p.fill(field, p.background(gpi::kWhite));
  if (!(pm_window_style(hwnd) & SPBS_NOBORDER)) p.field_border(field);
  // SPBS_JUSTCENTER serves as the mask for the whole alignment field, so the result is compared
  // with complete values; whatever is neither centre nor right is drawn left.
  ULONG just = pm_window_style(hwnd) & SPBS_JUSTCENTER;
  ULONG dt = just == SPBS_JUSTCENTER ? DT_CENTER : just == SPBS_JUSTRIGHT ? DT_RIGHT : DT_LEFT;
  p.text(RECTL{field.xLeft + kBorder + 2, field.yBottom, field.xRight - kBorder - 2, field.yTop},
         text_of(hwnd), p.foreground(gpi::kBlack), dt | DT_VCENTER | (enabled ? 0 : DT_HALFTONE));
  if (state.focus)
    p.focus_rect(RECTL{field.xLeft + 3, field.yBottom + 3, field.xRight - 3, field.yTop - 3});
  // Window coordinates start at the bottom, so the up arrow takes the upper half. Both halves use
  // the same rounded middle, which leaves no gap at odd heights.
  RECTL up{field.xRight, p.height() / 2, p.width(), p.height()};
  RECTL down{field.xRight, 0, p.width(), p.height() / 2};
  gpi::Rgb ink = enabled ? gpi::kBlack : gpi::kDarkGray;
  gpi::button_face(p, up, false);
  gpi::button_face(p, down, false);
  gpi::arrow(p, up, gpi::Arrow::up, ink);
  gpi::arrow(p, down, gpi::Arrow::down, ink);
}

MRESULT EXPENTRY spinbutton_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* state = pm_state<SpinState>(hwnd);
  // Messages can arrive before WM_CREATE has made the state; the cases below may rely on a valid
  // pointer only because of this test.
  if (!state && msg != WM_CREATE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE:
      create_state<SpinState>(hwnd);
      return mr_bool(false);
    case SPBM_SETLIMITS:
    case SPBM_OVERRIDESETLIMITS:
      state->upper = long_from(mp1);
      state->lower = long_from(mp2);
      state->texts.clear();
      state->numeric = true;
      // std::clamp needs its bounds in order, so they are sorted first in case the program passed
      // them upside down. A value already inside is kept; with limits 5 to 10 a fresh button goes
      // from 0 to 5.
      state->value = std::clamp(state->value, std::min(state->lower, state->upper),
                                std::max(state->lower, state->upper));
      show_value(hwnd, *state);
      return mr_bool(true);
    case SPBM_QUERYLIMITS:
      if (auto* upper = static_cast<PLONG>(PVOIDFROMMP(mp1))) *upper = high(*state);
      if (auto* lower = static_cast<PLONG>(PVOIDFROMMP(mp2))) *lower = low(*state);
      return mr_bool(true);
    case SPBM_SETARRAY: {
      auto* array = static_cast<PSZ*>(PVOIDFROMMP(mp1));
      ULONG count = LONGFROMMP(mp2);
      state->texts.clear();
      // A null entry becomes an empty text and is not skipped, so the indexes still match the
      // program's array.
      for (ULONG i = 0; array && i < count; ++i)
        state->texts.emplace_back(array[i] ? array[i] : "");
      state->value = 0;
      state->numeric = state->texts.empty();
      show_value(hwnd, *state);
      return mr_bool(true);
    }
    case SPBM_SETCURRENTVALUE: {
      LONG value = long_from(mp1);
      // A value outside the range is refused, not clamped or wrapped, and the shown value stays.
      if (value < low(*state) || value > high(*state)) return mr_bool(false);
      set_value(hwnd, *state, value);
      return mr_bool(true);
    }
    case SPBM_QUERYVALUE:
      return query_value(hwnd, *state, mp1, mp2);
    case SPBM_SPINUP:
      // A step of zero or less counts as one, so the sign passed to spin depends on the message
      // alone.
      spin(hwnd, *state, std::max<LONG>(1, long_from(mp1)));
      return mr_bool(true);
    case SPBM_SPINDOWN:
      spin(hwnd, *state, -std::max<LONG>(1, long_from(mp1)));
      return mr_bool(true);
    case kSpinQueryValues:
      if (auto* query = static_cast<ValuesQuery*>(PVOIDFROMMP(mp1))) list_values(*state, *query);
      return mr_bool(true);
    case SPBM_SETTEXTLIMIT:
    case SPBM_SETMASTER:
      return mr_bool(true);
    case WM_BUTTON1DOWN: {
      if (!WinIsWindowEnabled(hwnd)) return mr_bool(true);
      WinSetFocus(HWND_DESKTOP, hwnd);
      RECTL rect = window_rect(hwnd);
      POINTL point = mouse_point(mp1);
      // Clicks to the left of the arrow column only take the focus.
      if (point.x >= rect.xRight - kSpinArrowWidth)
        spin(hwnd, *state, point.y >= (rect.yTop + rect.yBottom) / 2 ? 1 : -1);
      return mr_bool(true);
    }
    case WM_CHAR: {
      Key key = decode_key(mp1, mp2);
      if (key.up) break;
      if (key.is_virtual(VK_UP)) {
        spin(hwnd, *state, 1);
        return mr_bool(true);
      }
      if (key.is_virtual(VK_DOWN)) {
        spin(hwnd, *state, -1);
        return mr_bool(true);
      }
      // Free text has no ends to go to, so there these keys fall through to the code below.
      if ((key.is_virtual(VK_HOME) || key.is_virtual(VK_END)) && !free_text(*state)) {
        set_value(hwnd, *state, key.is_virtual(VK_HOME) ? low(*state) : high(*state));
        return mr_bool(true);
      }
      // Alt combinations are not typing; they go to the default processing, which passes them up
      // the owner chain.
      if (!(key.flags & KC_ALT) && edit_text(hwnd, *state, key)) return mr_bool(true);
      break;
    }
    case WM_SETFOCUS:
      notify(hwnd, note_focus(hwnd, mp2, state->focus) ? SPBN_SETFOCUS : SPBN_KILLFOCUS);
      break;
    case WM_QUERYDLGCODE:
      return MRFROMLONG(DLGC_ENTRYFIELD);
    case WM_PAINT:
      paint_spinbutton(hwnd, *state);
      return 0;
    default:
      return control_default(hwnd, msg, mp1, mp2);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

std::vector<std::string> spinbutton_values(HWND hwnd, std::size_t limit) {
  // Read on the button's own thread, where its state lives.
  ValuesQuery query{limit, {}};
  // The send returns only once the button has answered, so the query can live on this stack.
  WinSendMsg(hwnd, kSpinQueryValues, MPFROMP(&query), nullptr);
  return query.values;
}

void register_spinbutton_class() { pm_register_system_class(WC_SPINBUTTON, spinbutton_proc, 0, 0); }

}  // namespace pmsfx::controls
