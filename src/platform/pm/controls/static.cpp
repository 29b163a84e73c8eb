// Static control "#5": text (SS_TEXT with DT_ alignment and word break in bits 8-15), group
// boxes (SS_GROUPBOX), bitmaps (SS_BITMAP) and icons (SS_ICON) handed over by SM_SETHANDLE,
// and plain rectangles and frames.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/pm/controls/control_common.h"
#include "platform/pm/controls/controls.h"
#include "platform/pm/core/bitmaps.h"
#include "platform/pm/gpi/fonts.h"
#include "platform/pm/gpi/painter.h"
#include "platform/pm/gpi/parts.h"

namespace pmsfx::controls {
namespace {

// Paints a static control and remembers the one handle it may show. The program sets the handle
// with SM_SETHANDLE, which invalidates the window, and the next WM_PAINT reads it in paint_static,
// where the style's type bits choose what is drawn. The handle is only looked up while painting,
// and nothing here deletes it. Texts and system icon numbers come from the window text, not from
// the state.
struct StaticState {
  ULONG handle = 0;  // bitmap or pointer shown by SS_BITMAP / SS_ICON
};

using gpi::Painter;

void paint_group_box(Painter& p, const std::string& title, gpi::Rgb fg, gpi::Rgb bg) {
  LONG lh = gpi::line_height(p.font());
  // The top edge lies half a text line below the window's top, so the title straddles it. With a
  // height of 100 and a line height of 16, the edge is at 92 and the title runs from 84 to 100.
  LONG mid = p.height() - lh / 2;
  // An etched frame: a shadow line with a light line beside it.
  p.outline(RECTL{0, 1, p.width() - 1, mid}, gpi::kDarkGray);
  p.outline(RECTL{1, 0, p.width(), mid - 1}, gpi::kWhite);
  if (title.empty()) return;
  LONG tw = gpi::text_width(p.font(), title);
  RECTL text{6, p.height() - lh, std::min<LONG>(6 + tw + 4, p.width()), p.height()};
  // Clears the stretch of frame behind the title, so it has to come after both outlines and before
  // the text.
  p.fill(text, bg);
  p.text(RECTL{text.xLeft + 2, text.yBottom, text.xRight, text.yTop}, title, fg,
         DT_LEFT | DT_TOP | DT_MNEMONIC);
}

// One paint routine per static type; the type is the low 7 bits of the style.
void paint_static(HWND hwnd, const StaticState& state) {
  Painter p(hwnd);
  if (!p.active()) return;
  ULONG style = pm_window_style(hwnd);
  gpi::Rgb fg = p.foreground(gpi::kBlack), bg = p.background(gpi::kPaleGray);
  RECTL all = p.rect();
  switch (style & SS_TYPEMASK) {
    case SS_TEXT: {
      p.fill(all, bg);
      ULONG dt = (style & 0xFF00) | (WinIsWindowEnabled(hwnd) ? 0 : DT_HALFTONE);
      p.text(all, text_of(hwnd), fg, dt);
      break;
    }
    case SS_GROUPBOX:
      paint_group_box(p, text_of(hwnd), fg, bg);
      break;
    case SS_BITMAP:
      p.fill(all, bg);
      // A zero or unknown handle yields no image, which leaves just the background. Images hang
      // from the top left corner, hence the height as the y position.
      if (auto image = pm_bitmap_image(state.handle)) p.image(*image, 0, p.height());
      break;
    case SS_ICON:
      if (auto image = pm_pointer_image(state.handle)) p.image(*image, 0, p.height());
      break;
    case SS_SYSICON: {
      std::string name = text_of(hwnd);
      // The icon number comes from a window text such as "#12", which gives 12. Text without the
      // "#", or with nothing after it, gives 0.
      LONG id = name.size() > 1 && name[0] == '#' ? std::atol(name.c_str() + 1) : 0;
      gpi::system_icon(p, RECTL{0, p.height() - 32, 32, p.height()}, id);
      break;
    }
    case SS_FGNDRECT:
      p.fill(all, fg);
      break;
    case SS_HALFTONERECT:
      p.fill(all, gpi::kDarkGray);
      break;
    case SS_BKGNDRECT:
      p.fill(all, bg);
      break;
    case SS_FGNDFRAME:
      p.outline(all, fg);
      break;
    case SS_HALFTONEFRAME:
      p.outline(all, gpi::kDarkGray);
      break;
    case SS_BKGNDFRAME:
      p.outline(all, bg);
      break;
    default:
      break;
  }
}

MRESULT EXPENTRY static_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* state = pm_state<StaticState>(hwnd);
  switch (msg) {
    case WM_CREATE:
      create_state<StaticState>(hwnd);
      return mr_bool(false);
    case SM_SETHANDLE:
      // The handle can only be kept once WM_CREATE has made the state; before that the message
      // gets the default answer.
      if (!state) break;
      state->handle = LONGFROMMP(mp1);
      invalidate(hwnd);
      return mr_bool(true);
    case SM_QUERYHANDLE:
      return state ? MRFROMLONG(state->handle) : MRFROMLONG(0);
    case WM_QUERYDLGCODE:
      return MRFROMLONG(DLGC_STATIC);
    case WM_PAINT:
      if (!state) break;
      paint_static(hwnd, *state);
      return 0;
    default:
      return control_default(hwnd, msg, mp1, mp2);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void register_static_class() { pm_register_system_class(WC_STATIC, static_proc, 0, 0); }

// Gives 0 both when no handle was set and when the window has no state.
ULONG static_handle(HWND hwnd) {
  auto* state = pm_state<StaticState>(hwnd);
  return state ? state->handle : 0;
}

}  // namespace pmsfx::controls
