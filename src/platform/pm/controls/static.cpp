// Static control "#5": text (SS_TEXT with DT_ alignment and word break in bits 8-15), group
// boxes (SS_GROUPBOX), bitmaps (SS_BITMAP) and icons (SS_ICON) handed over by SM_SETHANDLE,
// and plain rectangles and frames.
#include "platform/pm/controls/control_common.h"
#include "platform/pm/controls/controls.h"

namespace pmsfx::controls {
namespace {

struct StaticState {
  ULONG handle = 0;  // bitmap or pointer shown by SS_BITMAP / SS_ICON
};

MRESULT EXPENTRY static_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* state = pm_state<StaticState>(hwnd);
  switch (msg) {
    case WM_CREATE:
      create_state<StaticState>(hwnd);
      return mr_bool(false);
    case SM_SETHANDLE:
      if (!state) break;
      state->handle = LONGFROMMP(mp1);
      invalidate(hwnd);
      return mr_bool(true);
    case SM_QUERYHANDLE:
      return state ? MRFROMLONG(state->handle) : MRFROMLONG(0);
    case WM_QUERYDLGCODE:
      return MRFROMLONG(DLGC_STATIC);
    default:
      note_look_change(hwnd, msg, mp1, mp2);
      break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void register_static_class() { pm_register_system_class(WC_STATIC, static_proc, 0, 0); }

ULONG static_handle(HWND hwnd) {
  auto* state = pm_state<StaticState>(hwnd);
  return state ? state->handle : 0;
}

}  // namespace pmsfx::controls
