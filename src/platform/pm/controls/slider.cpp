// Slider "#38": a shaft with an arm positioned in pixels (SMA_RANGEVALUE, the shaft length
// in the high 16 bits of the answer, as OS/2 gives it) or in increments of the primary scale
// (SMA_INCREMENTVALUE). SLS_READONLY takes no input; SLS_RIBBONSTRIP fills the shaft from the
// home end to the arm, which makes the slider a progress bar. SLN_CHANGE reaches the owner
// only when the user moves the arm.
#include <algorithm>
#include <chrono>

#include "platform/pm/controls/control_common.h"
#include "platform/pm/controls/controls.h"
#include "platform/pm/controls/slider_state.h"
#include "platform/pm/gpi/painter.h"
#include "platform/pm/gpi/parts.h"

namespace pmsfx::controls {
namespace {

LONG increment_pixels(const SliderState& state, LONG length, LONG increment) {
  if (state.increments <= 1 || length <= 1) return 0;
  if (state.spacing) return increment * state.spacing;
  return increment * (length - 1) / (state.increments - 1);
}

LONG pixels_increment(const SliderState& state, LONG length, LONG pixels) {
  if (state.increments <= 1 || length <= 1) return 0;
  if (state.spacing) return (pixels + state.spacing / 2) / state.spacing;
  LONG step = (length - 1);
  return (pixels * (state.increments - 1) + step / 2) / step;
}

// A program moving the arm (a progress display, once per file) repaints it at most this
// often; the arm's position itself is always current.
constexpr std::chrono::milliseconds kProgramMovePacing{33};

// Moves the arm to `pixels`; true when it moved. A move by the program (paced) repaints at
// most once a pacing interval, a move by the user at once.
bool set_arm(HWND hwnd, SliderState& state, LONG pixels, bool paced = false) {
  LONG length = slider_geometry(hwnd, state).length;
  pixels = std::clamp<LONG>(pixels, 0, std::max<LONG>(0, length - 1));
  if (pixels == state.arm) return false;
  state.arm = pixels;
  if (paced)
    pm_invalidate_at_most(hwnd, kProgramMovePacing);
  else
    invalidate(hwnd);
  return true;
}

void user_move(HWND hwnd, SliderState& state, LONG pixels) {
  if (class_style(hwnd) & SLS_READONLY) return;
  LONG length = slider_geometry(hwnd, state).length;
  if (class_style(hwnd) & SLS_SNAPTOINCREMENT)
    pixels = increment_pixels(state, length, pixels_increment(state, length, pixels));
  if (set_arm(hwnd, state, pixels))
    pm_notify_owner(hwnd, SLN_CHANGE, MPFROMLONG(pixels_increment(state, length, state.arm)));
}

MRESULT query_info(HWND hwnd, SliderState& state, USHORT attribute, USHORT unit) {
  SliderGeometry g = slider_geometry(hwnd, state);
  switch (attribute) {
    case SMA_SHAFTDIMENSIONS:
      return MRFROM2SHORT(g.length, g.breadth);
    case SMA_SHAFTPOSITION:
      return MRFROM2SHORT(g.x, g.y);
    case SMA_SLIDERARMDIMENSIONS:
      return g.vertical ? MRFROM2SHORT(g.arm_height, g.arm_width)
                        : MRFROM2SHORT(g.arm_width, g.arm_height);
    case SMA_SLIDERARMPOSITION: {
      LONG arm = slider_arm(hwnd, state);
      if (unit == SMA_INCREMENTVALUE) return MRFROMLONG(pixels_increment(state, g.length, arm));
      return MRFROM2SHORT(arm, g.length);
    }
    default:
      return MRFROMLONG(0);
  }
}

MRESULT set_info(HWND hwnd, SliderState& state, USHORT attribute, USHORT unit, MPARAM mp2) {
  switch (attribute) {
    case SMA_SLIDERARMPOSITION: {
      LONG length = slider_geometry(hwnd, state).length;
      LONG value = long_from(mp2);
      set_arm(hwnd, state,
              unit == SMA_INCREMENTVALUE ? increment_pixels(state, length, std::max<LONG>(0, value))
                                         : value,
              true);
      return mr_bool(true);
    }
    case SMA_SHAFTDIMENSIONS:
      state.breadth = std::max<LONG>(1, long_from(mp2));
      invalidate(hwnd);
      return mr_bool(true);
    case SMA_SLIDERARMDIMENSIONS:
      state.arm_width = short1(mp2);
      state.arm_height = short2(mp2);
      invalidate(hwnd);
      return mr_bool(true);
    default:
      return mr_bool(false);
  }
}

// The shaft as a sunken groove, the ribbon strip filling it from the home end to the arm,
// and the arm as a raised button across the shaft.
void paint_slider(HWND hwnd, const SliderState& state) {
  gpi::Painter p(hwnd);
  if (!p.active()) return;
  ULONG style = class_style(hwnd);
  p.fill(p.rect(), p.background(gpi::kPaleGray));
  SliderGeometry g = slider_geometry(hwnd, state);
  LONG arm = slider_arm(hwnd, state);
  bool home_far = style & SLS_HOMERIGHT;
  LONG along = home_far ? g.length - 1 - arm : arm;  // arm offset from the shaft's start
  auto span = [&](LONG from, LONG to, LONG inset) {  // shaft rectangle between offsets
    return g.vertical ? RECTL{g.x + inset, g.y + from, g.x + g.breadth - inset, g.y + to}
                      : RECTL{g.x + from, g.y + inset, g.x + to, g.y + g.breadth - inset};
  };
  RECTL shaft = span(0, g.length, 0);
  p.fill(shaft, gpi::kWhite);
  p.bevel(shaft, false, 1);
  if (style & SLS_RIBBONSTRIP) {
    RECTL ribbon = home_far ? span(along, g.length - 1, 1) : span(1, along + 1, 1);
    p.fill(ribbon, gpi::kRibbon);
  }
  LONG center = (g.vertical ? g.y : g.x) + along;
  LONG across_mid = (g.vertical ? g.x : g.y) + g.breadth / 2;
  LONG half_w = g.arm_width / 2, half_h = g.arm_height / 2;
  RECTL arm_rect = g.vertical
                       ? RECTL{across_mid - half_h, center - half_w,
                               across_mid - half_h + g.arm_height, center - half_w + g.arm_width}
                       : RECTL{center - half_w, across_mid - half_h, center - half_w + g.arm_width,
                               across_mid - half_h + g.arm_height};
  gpi::button_face(p, arm_rect, false);
  if (state.focus) p.focus_rect(p.rect());
}

MRESULT EXPENTRY slider_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* state = pm_state<SliderState>(hwnd);
  if (!state && msg != WM_CREATE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE: {
      state = create_state<SliderState>(hwnd);
      auto* data = static_cast<PSLDCDATA>(PVOIDFROMMP(mp1));
      if (data && data->cbSize >= sizeof(SLDCDATA)) {
        state->increments = data->usScale1Increments;
        state->spacing = data->usScale1Spacing;
      }
      return mr_bool(false);
    }
    case SLM_QUERYSLIDERINFO:
      return query_info(hwnd, *state, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    case SLM_SETSLIDERINFO:
      return set_info(hwnd, *state, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), mp2);
    case WM_BUTTON1DOWN: {
      if (!WinIsWindowEnabled(hwnd) || (class_style(hwnd) & SLS_READONLY)) return mr_bool(true);
      WinSetFocus(HWND_DESKTOP, hwnd);
      SliderGeometry g = slider_geometry(hwnd, *state);
      POINTL point = mouse_point(mp1);
      LONG along = g.vertical ? point.y - g.y : point.x - g.x;
      if (class_style(hwnd) & SLS_HOMERIGHT) along = g.length - 1 - along;
      user_move(hwnd, *state, along);
      return mr_bool(true);
    }
    case WM_CHAR: {
      Key key = decode_key(mp1, mp2);
      if (key.up || (class_style(hwnd) & SLS_READONLY)) break;
      LONG length = slider_geometry(hwnd, *state).length;
      LONG step = std::max<LONG>(1, increment_pixels(*state, length, 1));
      bool forward = key.is_virtual(VK_RIGHT) || key.is_virtual(VK_UP);
      bool back = key.is_virtual(VK_LEFT) || key.is_virtual(VK_DOWN);
      if (key.is_virtual(VK_HOME)) {
        user_move(hwnd, *state, 0);
        return mr_bool(true);
      }
      if (key.is_virtual(VK_END)) {
        user_move(hwnd, *state, length - 1);
        return mr_bool(true);
      }
      if (!forward && !back) break;
      user_move(hwnd, *state, slider_arm(hwnd, *state) + (forward ? step : -step));
      return mr_bool(true);
    }
    case WM_SIZE:
      set_arm(hwnd, *state, state->arm);
      invalidate(hwnd);
      break;
    case WM_SETFOCUS:
      note_focus(hwnd, mp2, state->focus);
      break;
    case WM_PAINT:
      paint_slider(hwnd, *state);
      return 0;
    default:
      return control_default(hwnd, msg, mp1, mp2);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

const SliderState* slider_state(HWND hwnd) { return pm_state<SliderState>(hwnd); }

// The shaft runs along the middle of the window, leaving half an arm's room at each end so
// the arm stays inside the window at both extremes.
SliderGeometry slider_geometry(HWND hwnd, const SliderState& state) {
  SliderGeometry g;
  RECTL rect = window_rect(hwnd);
  LONG cx = rect.xRight - rect.xLeft, cy = rect.yTop - rect.yBottom;
  g.vertical = class_style(hwnd) & SLS_VERTICAL;
  LONG along = g.vertical ? cy : cx, across = g.vertical ? cx : cy;
  g.arm_width = state.arm_width > 0 ? state.arm_width : kSliderArmWidth;
  g.arm_height = state.arm_height > 0
                     ? state.arm_height
                     : std::max<LONG>(1, std::min<LONG>(across - 2, 3 * kSliderShaftBreadth));
  g.breadth = state.breadth > 0 ? state.breadth
                                : std::min<LONG>(kSliderShaftBreadth, std::max<LONG>(1, across));
  g.length = std::max<LONG>(0, along - g.arm_width);
  LONG start = g.arm_width / 2;
  LONG middle = (across - g.breadth) / 2;
  g.x = g.vertical ? middle : start;
  g.y = g.vertical ? start : middle;
  return g;
}

LONG slider_arm(HWND hwnd, const SliderState& state) {
  LONG length = slider_geometry(hwnd, state).length;
  return std::clamp<LONG>(state.arm, 0, std::max<LONG>(0, length - 1));
}

void register_slider_class() { pm_register_system_class(WC_SLIDER, slider_proc, 0, 0); }

}  // namespace pmsfx::controls
