// Button "#3": push buttons (WM_COMMAND to the owner, BS_DEFAULT emphasis), check boxes and
// radio buttons, automatic or not. A radio group is the run of sibling windows that starts
// at a WS_GROUP window (or the first sibling) and ends before the next WS_GROUP window;
// checking an automatic radio button unchecks the other radio buttons of its group.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/pm/controls/control_common.h"
#include "platform/pm/controls/controls.h"
#include "platform/pm/gpi/fonts.h"
#include "platform/pm/gpi/painter.h"
#include "platform/pm/gpi/parts.h"

namespace pmsfx::controls {
namespace {

// Implements the button window class as one window procedure with a small state struct made at
// WM_CREATE. Mouse, keyboard and BM_CLICK input meet in click, which updates the check value and
// then tells the owner, while painting only reads the state. The button's kind is read from the
// window style whenever it is needed and is not kept in the state, so painting, clicking and
// dialog codes follow a changed style. Radio buttons reach each other's state only through BM_
// messages, since each window owns its own struct.
struct ButtonState {
  USHORT check = 0;      // 0 unchecked, 1 checked, 2 indeterminate
  bool hilite = false;   // drawn pressed
  bool pressed = false;  // button 1 went down inside and is not up yet
  bool focus = false;
};

// Keeps the button type and drops modifier bits such as BS_DEFAULT or BS_HELP. Types are numbers
// rather than flags, so they must be compared with ==, not tested with &.
ULONG kind_of(HWND hwnd) { return class_style(hwnd) & BS_PRIMARYSTYLES; }
bool is_radio(ULONG kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool is_check(ULONG kind) {
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
         kind == BS_AUTO3STATE;
}

// The buffer holds seven characters and a terminator. A longer class name is cut short there, but
// what remains is still longer than "#3" and so cannot match.
bool is_button(HWND hwnd) {
  char name[8] = {};
  WinQueryClassName(hwnd, sizeof name, name);
  return std::string_view(name) == WC_BUTTON;
}

// The radio buttons of the group `hwnd` belongs to, in sibling order.
std::vector<HWND> radio_group(HWND hwnd) {
  std::vector<HWND> group;
  bool found = false;
  HENUM henum = WinBeginEnumWindows(WinQueryWindow(hwnd, QW_PARENT));
  for (HWND sibling; (sibling = WinGetNextWindow(henum)) != NULLHANDLE;) {
    // The WS_GROUP test comes before the match on hwnd, so a button that itself starts a group
    // drops what was collected earlier. With radio buttons A (WS_GROUP), B, C (WS_GROUP), D,
    // asking for D collects A and B, clears them at C and returns C and D; asking for B stops at C
    // with A and B.
    if (pm_window_style(sibling) & WS_GROUP) {
      if (found) break;
      group.clear();
    }
    if (sibling == hwnd) found = true;
    // Other controls between the radio buttons are left out but do not end the group.
    if (is_button(sibling) && is_radio(kind_of(sibling))) group.push_back(sibling);
  }
  // Both ways out of the loop, the break and the last sibling, come here, so the enumeration
  // handle is released once in either case.
  WinEndEnumWindows(henum);
  // If the enumeration never met hwnd, the group is the button alone, not the unrelated siblings
  // collected so far.
  if (!found) group.assign(1, hwnd);
  return group;
}

void set_check(HWND hwnd, ButtonState& state, USHORT check) {
  if (state.check == check) return;
  state.check = check;
  invalidate(hwnd);
}

// One click, from the mouse, the keyboard or BM_CLICK. The notification comes last: the
// owner may destroy the button while handling it.
void click(HWND hwnd, ButtonState& state) {
  // BM_CLICK and the keyboard path make no check of their own, and a button can be disabled
  // between press and release, so the test belongs here.
  if (!WinIsWindowEnabled(hwnd)) return;
  ULONG style = class_style(hwnd);
  // The push kinds return from the switch after posting and send no BN_CLICKED; the other kinds
  // fall out of it to the notification.
  switch (style & BS_PRIMARYSTYLES) {
    case BS_PUSHBUTTON:
    case BS_USERBUTTON:
      if (style & BS_SYSCOMMAND)
        WinPostMsg(pm_window_owner(hwnd), WM_SYSCOMMAND, MPFROMSHORT(pm_window_id(hwnd)),
                   MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
      else if (style & BS_HELP)
        WinPostMsg(pm_window_owner(hwnd), WM_HELP, MPFROMSHORT(pm_window_id(hwnd)),
                   MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
      else
        pm_post_command(hwnd, CMDSRC_PUSHBUTTON, FALSE);
      return;
    case BS_AUTOCHECKBOX:
      // Any nonzero value goes to 0, so an indeterminate 2 is cleared rather than checked.
      set_check(hwnd, state, state.check ? 0 : 1);
      break;
    case BS_AUTO3STATE:
      // Cycles 0, 1, 2 and back: (2 + 1) % 3 is 0.
      set_check(hwnd, state, static_cast<USHORT>((state.check + 1) % 3));
      break;
    case BS_AUTORADIOBUTTON:
      // The others are cleared before this one is set, so two are not checked at once. BM_SETCHECK
      // makes each button change and repaint itself, and only if its value differs.
      for (HWND other : radio_group(hwnd))
        if (other != hwnd) WinSendMsg(other, BM_SETCHECK, MPFROMSHORT(0), 0);
      set_check(hwnd, state, 1);
      break;
    default:  // BS_CHECKBOX, BS_RADIOBUTTON, BS_3STATE: the owner decides
      break;
  }
  pm_notify_owner(hwnd, BN_CLICKED, MPFROMHWND(hwnd));
}

using gpi::Painter;

void paint_push(Painter& p, HWND hwnd, const ButtonState& state) {
  ULONG style = class_style(hwnd);
  bool enabled = WinIsWindowEnabled(hwnd);
  RECTL face = p.rect();
  if (style & BS_DEFAULT) {  // the default button: a black frame around the face
    p.outline(face, gpi::kBlack);
    face = RECTL{face.xLeft + 1, face.yBottom + 1, face.xRight - 1, face.yTop - 1};
  }
  gpi::button_face(p, face, state.hilite);
  // Painted over what button_face drew, so a borderless button shows a press only by its shifted
  // text.
  if (style & BS_NOBORDER) p.fill(face, gpi::kPaleGray);
  RECTL text = face;
  // A pressed label moves one pixel right and one down; y grows upwards here, so down means
  // subtracting.
  if (state.hilite) {
    text.xLeft += 1;
    text.xRight += 1;
    text.yBottom -= 1;
    text.yTop -= 1;
  }
  p.text(text, text_of(hwnd), p.foreground(gpi::kBlack),
         DT_CENTER | DT_VCENTER | DT_MNEMONIC | (enabled ? 0 : DT_HALFTONE));
  if (state.focus)
    p.focus_rect(RECTL{face.xLeft + 3, face.yBottom + 3, face.xRight - 3, face.yTop - 3});
}

void paint_check(Painter& p, HWND hwnd, const ButtonState& state, bool radio) {
  bool enabled = WinIsWindowEnabled(hwnd);
  p.fill(p.rect(), p.background(gpi::kPaleGray));
  constexpr LONG kBox = 13;
  // Centres the box vertically: in a window 20 high, (20 - 13) / 2 gives 3 and the box spans 3 to
  // 16.
  LONG bottom = (p.height() - kBox) / 2;
  RECTL box{0, bottom, kBox, bottom + kBox};
  if (radio) {
    double cx = kBox / 2.0, cy = bottom + kBox / 2.0;
    p.fill_circle(cx, cy, kBox / 2.0, gpi::kDarkGray);
    // A disc one pixel smaller in radius covers the gray one, which leaves a ring as the outline.
    p.fill_circle(cx, cy, kBox / 2.0 - 1, enabled ? gpi::kWhite : gpi::kPaleGray);
    if (state.check) p.fill_circle(cx, cy, 3, gpi::kBlack);
  } else {
    p.field_border(box);
    RECTL inside{box.xLeft + 2, box.yBottom + 1, box.xRight - 1, box.yTop - 2};
    p.fill(inside, enabled ? gpi::kWhite : gpi::kPaleGray);
    if (state.check == 1) {
      // A tick: a short stroke down to the right, then a long one up.
      for (LONG i = 0; i < 3; ++i)
        p.fill(RECTL{inside.xLeft + 1 + i, inside.yBottom + 3 - i, inside.xLeft + 2 + i,
                     inside.yBottom + 6 - i},
               gpi::kBlack);
      // Carries on from the short stroke: its last column and this first one both start at
      // inside.yBottom + 1, and each further column is one pixel higher.
      for (LONG i = 0; i < 5; ++i)
        p.fill(RECTL{inside.xLeft + 4 + i, inside.yBottom + 1 + i, inside.xLeft + 5 + i,
                     inside.yBottom + 4 + i},
               gpi::kBlack);
    } else if (state.check == 2) {
      p.fill(RECTL{inside.xLeft + 2, inside.yBottom + 2, inside.xRight - 2, inside.yTop - 2},
             gpi::kDarkGray);
    }
  }
  std::string label = text_of(hwnd);
  RECTL text{kBox + 5, 0, p.width(), p.height()};
  p.text(text, label, p.foreground(gpi::kBlack),
         DT_LEFT | DT_VCENTER | DT_MNEMONIC | (enabled ? 0 : DT_HALFTONE));
  if (state.focus && !label.empty()) {
    LONG lh = gpi::line_height(p.font());
    LONG tw = gpi::text_width(p.font(), label);
    // Mirrors the label's vertical centring. With height 20 and line height 14, top is 18 and the
    // frame runs from 2 to 18.
    LONG top = (p.height() + lh) / 2 + 1;
    p.focus_rect(
        RECTL{text.xLeft - 2, top - lh - 2, std::min<LONG>(text.xLeft + tw + 2, p.width()), top});
  }
}

void paint_button(HWND hwnd, const ButtonState& state) {
  Painter p(hwnd);
  if (!p.active()) return;
  ULONG kind = kind_of(hwnd);
  if (is_radio(kind))
    paint_check(p, hwnd, state, true);
  else if (is_check(kind))
    paint_check(p, hwnd, state, false);
  else
    paint_push(p, hwnd, state);
}

MRESULT dialog_code(HWND hwnd) {
  ULONG style = class_style(hwnd);
  ULONG kind = style & BS_PRIMARYSTYLES;
  ULONG code = DLGC_BUTTON;
  if (is_radio(kind))
    code |= DLGC_RADIOBUTTON;
  else if (is_check(kind))
    code |= DLGC_CHECKBOX;
  else
    code |= DLGC_PUSHBUTTON | ((style & BS_DEFAULT) ? DLGC_DEFAULT : 0);
  return MRFROMLONG(code);
}

MRESULT EXPENTRY button_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* state = pm_state<ButtonState>(hwnd);
  // Messages can arrive before WM_CREATE has made the state. Sending them to the default procedure
  // lets the cases below use state without a null test.
  if (!state && msg != WM_CREATE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE:
      create_state<ButtonState>(hwnd);
      return mr_bool(false);
    case BM_QUERYCHECK:
      return MRFROMSHORT(state->check);
    case BM_SETCHECK: {
      USHORT previous = state->check;
      if (kind_of(hwnd) != BS_PUSHBUTTON) set_check(hwnd, *state, SHORT1FROMMP(mp1));
      return MRFROMSHORT(previous);
    }
    case BM_QUERYCHECKINDEX: {
      if (!is_radio(kind_of(hwnd))) return mr_long(-1);
      std::vector<HWND> group = radio_group(hwnd);
      // The index counts radio buttons only, from 0 in sibling order: if the third one is checked
      // the answer is 2. With none checked it is -1.
      for (size_t i = 0; i < group.size(); ++i)
        if (SHORT1FROMMR(WinSendMsg(group[i], BM_QUERYCHECK, 0, 0)))
          return mr_long(static_cast<LONG>(i));
      return mr_long(-1);
    }
    case BM_QUERYHILITE:
      return mr_bool(state->hilite);
    case BM_SETHILITE: {
      bool previous = state->hilite;
      state->hilite = SHORT1FROMMP(mp1) != 0;
      if (previous != state->hilite) invalidate(hwnd);
      return mr_bool(previous);
    }
    case BM_SETDEFAULT:
      // The last argument is the mask, so only the BS_DEFAULT bit changes and the button type
      // stays.
      WinSetWindowBits(hwnd, QWL_STYLE, SHORT1FROMMP(mp1) ? BS_DEFAULT : 0, BS_DEFAULT);
      invalidate(hwnd);
      return mr_bool(true);
    case BM_CLICK:
      click(hwnd, *state);
      return 0;
    case WM_BUTTON1DOWN:
      if (!WinIsWindowEnabled(hwnd)) return mr_bool(true);
      WinSetFocus(HWND_DESKTOP, hwnd);
      state->pressed = true;
      state->hilite = true;
      invalidate(hwnd);
      return mr_bool(true);
    case WM_BUTTON1UP: {
      // A release with no press recorded here, such as a drag that began in another window, is
      // swallowed without a click.
      if (!state->pressed) return mr_bool(true);
      state->pressed = false;
      state->hilite = false;
      invalidate(hwnd);
      // Releasing outside cancels the click. The state is settled beforehand and not touched
      // afterwards, because click may end with the button destroyed.
      if (point_in(window_rect(hwnd), mouse_point(mp1))) click(hwnd, *state);
      return mr_bool(true);
    }
    case WM_BUTTON1DBLCLK:  // the second press of a double click is a press too
      // PM sends this message in place of the second press, so without it the following release
      // would find pressed false and a fast second click would be lost.
      return button_proc(hwnd, WM_BUTTON1DOWN, mp1, mp2);
    case WM_CHAR: {
      Key key = decode_key(mp1, mp2);
      if (!key.is_space() && !key.is_enter()) break;
      // The click happens on the way down; the release is reported as handled too, so it does not
      // travel on to the owner.
      if (!key.up) click(hwnd, *state);
      return mr_bool(true);
    }
    case WM_SETFOCUS:
      note_focus(hwnd, mp2, state->focus);
      break;
    case WM_QUERYDLGCODE:
      return dialog_code(hwnd);
    case WM_PAINT:
      paint_button(hwnd, *state);
      return 0;
    default:
      return control_default(hwnd, msg, mp1, mp2);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void register_button_class() { pm_register_system_class(WC_BUTTON, button_proc, 0, 0); }

}  // namespace pmsfx::controls
