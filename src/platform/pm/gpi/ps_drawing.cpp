// The PM calls that draw into a presentation space (WinFillRect, WinDrawBitmap): they check
// the space and the bitmap with the window core, then draw onto the window's render target.
#include "platform/pm/core/paint_internal.h"
#include "platform/pm/gpi/painter.h"

using namespace pmsfx::pmcore;

BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
  if (!prcl || !ps_valid(hps)) return FALSE;
  pmsfx::gpi::fill_rect(ps_window(hps), *prcl, lColor);  // draws while the window renders
  return TRUE;
}

BOOL APIENTRY WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL pwrcSrc, PPOINTL pptlDst, LONG, LONG,
                            ULONG fl) {
  if (!pptlDst || !ps_valid(hpsDst) || !bitmap_valid(hbm)) return FALSE;
  // With DBM_STRETCH the destination is a rectangle, else the lower-left corner.
  HWND hwnd = ps_window(hpsDst);
  if (fl & DBM_STRETCH)
    pmsfx::gpi::draw_bitmap(hwnd, hbm, pwrcSrc, nullptr, reinterpret_cast<const RECTL*>(pptlDst));
  else
    pmsfx::gpi::draw_bitmap(hwnd, hbm, pwrcSrc, pptlDst, nullptr);
  return TRUE;
}
