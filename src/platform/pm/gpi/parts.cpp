/*
 * Draws shared controls and icons as fills, lines and triangles through the Painter it is given,
 * in PM coordinates, where y grows upwards. The scroll bars are composed from two of the other
 * pieces: button_face draws the end buttons and the thumb, and arrow draws a symbol on top of a
 * finished face. Later shapes cover earlier ones, so the order of the calls is part of the
 * picture.
 */
#include "platform/pm/gpi/parts.h"

#include <algorithm>

namespace pmsfx::gpi {

void button_face(Painter& p, const RECTL& r, bool pressed) {
  p.fill(r, kPaleGray);
  if (pressed) {
    p.outline(r, kDarkGray);
  } else {
    // The bevel goes first because the black lines then replace its bottom and right edges. For a
    // 20 by 20 face at the origin, black takes row 0 and column 19, and dark gray takes row 1 and
    // column 18.
    p.bevel(r, true, 1);
    // The outer shadow one pixel darker than the inner, as Warp 4 draws its buttons.
    p.hline(r.xLeft, r.xRight, r.yBottom, kBlack);
    p.vline(r.xRight - 1, r.yBottom, r.yTop, kBlack);
    RECTL inner{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
    p.hline(inner.xLeft + 1, inner.xRight, inner.yBottom, kDarkGray);
    p.vline(inner.xRight - 1, inner.yBottom, inner.yTop - 1, kDarkGray);
  }
}

void arrow(Painter& p, const RECTL& r, Arrow direction, Rgb color) {
  LONG cx = (r.xLeft + r.xRight) / 2, cy = (r.yBottom + r.yTop) / 2;
  // s is a quarter of the shorter side, but at least 2 so that a tiny button still gets an arrow.
  // In a 16 by 16 box s is 4, so the up arrow has its base from (4, 6) to (13, 6) and its tip at
  // (8, 11).
  LONG s = std::max<LONG>(2, std::min(r.xRight - r.xLeft, r.yTop - r.yBottom) / 4);
  switch (direction) {
    case Arrow::up:
      p.fill_triangle({cx - s, cy - s / 2}, {cx + s + 1, cy - s / 2}, {cx, cy + s / 2 + 1}, color);
      break;
    case Arrow::down:
      p.fill_triangle({cx - s, cy + s / 2 + 1}, {cx + s + 1, cy + s / 2 + 1}, {cx, cy - s / 2},
                      color);
      break;
    case Arrow::left:
      p.fill_triangle({cx + s / 2 + 1, cy - s}, {cx + s / 2 + 1, cy + s + 1}, {cx - s / 2, cy},
                      color);
      break;
    case Arrow::right:
      p.fill_triangle({cx - s / 2, cy - s}, {cx - s / 2, cy + s + 1}, {cx + s / 2 + 1, cy}, color);
      break;
  }
}

void vertical_scroll_bar(Painter& p, const RECTL& r, LONG first, LONG visible, LONG total) {
  LONG w = r.xRight - r.xLeft;
  p.fill(r, kPaleGray);
  RECTL up{r.xLeft, r.yTop - w, r.xRight, r.yTop};
  RECTL down{r.xLeft, r.yBottom, r.xRight, r.yBottom + w};
  button_face(p, up, false);
  button_face(p, down, false);
  arrow(p, up, Arrow::up, kBlack);
  arrow(p, down, Arrow::down, kBlack);
  LONG track = r.yTop - r.yBottom - 2 * w;
  if (track <= 4) return;
  // The total <= 0 test also covers a negative visible, with which a total of 0 would pass the
  // first test and reach the division below.
  if (total <= visible || total <= 0) return;  // nothing to scroll: an empty trough
  LONG thumb = std::max<LONG>(8, track * visible / total);
  LONG range = std::max<LONG>(1, total - visible);
  // The clamp makes the last position give exactly track - thumb. For a bar 16 wide and 200 high
  // from y 0, with first 10, visible 20 and total 100, track is 168, thumb 33 and offset 135 * 10
  // / 80 = 16, so the thumb spans y 135 to 168.
  LONG offset = (track - thumb) * std::clamp<LONG>(first, 0, range) / range;
  RECTL t{r.xLeft, up.yBottom - offset - thumb, r.xRight, up.yBottom - offset};
  button_face(p, t, false);
}

void horizontal_scroll_bar(Painter& p, const RECTL& r, LONG first, LONG visible, LONG total) {
  LONG h = r.yTop - r.yBottom;
  p.fill(r, kPaleGray);
  RECTL left{r.xLeft, r.yBottom, r.xLeft + h, r.yTop};
  RECTL right{r.xRight - h, r.yBottom, r.xRight, r.yTop};
  button_face(p, left, false);
  button_face(p, right, false);
  arrow(p, left, Arrow::left, kBlack);
  arrow(p, right, Arrow::right, kBlack);
  LONG track = r.xRight - r.xLeft - 2 * h;
  if (track <= 4 || total <= visible || total <= 0) return;
  LONG thumb = std::max<LONG>(8, track * visible / total);
  LONG range = std::max<LONG>(1, total - visible);
  LONG offset = (track - thumb) * std::clamp<LONG>(first, 0, range) / range;
  button_face(p, RECTL{left.xRight + offset, r.yBottom, left.xRight + offset + thumb, r.yTop},
              false);
}

bool system_icon(Painter& p, const RECTL& r, LONG sptr) {
  double cx = (r.xLeft + r.xRight) / 2.0, cy = (r.yBottom + r.yTop) / 2.0;
  double radius = std::min(r.xRight - r.xLeft, r.yTop - r.yBottom) / 2.0 - 1;
  RECTL mark{r.xLeft, r.yBottom, r.xRight, r.yTop};
  switch (sptr) {
    case SPTR_ICONINFORMATION:
      p.fill_circle(cx, cy, radius, Rgb{0, 0, 255});
      // Adding to cy moves up, so the dot sits above the stem drawn next.
      p.fill_circle(cx, cy + radius / 2, radius / 7 + 1, kWhite);
      p.fill(RECTL{static_cast<LONG>(cx - radius / 7), static_cast<LONG>(cy - radius * 0.6),
                   static_cast<LONG>(cx + radius / 7) + 1, static_cast<LONG>(cy + radius * 0.25)},
             kWhite);
      return true;
    case SPTR_ICONQUESTION:
      p.fill_circle(cx, cy, radius, Rgb{0, 0, 255});
      p.text(mark, "?", kWhite, DT_CENTER | DT_VCENTER, "18.WarpSans Bold");
      return true;
    case SPTR_ICONWARNING:
      p.fill_triangle({r.xLeft + 1, r.yBottom + 2}, {r.xRight - 1, r.yBottom + 2},
                      {static_cast<LONG>(cx), r.yTop - 1}, kBlack);
      // The smaller yellow triangle covers the middle of the black one and leaves a black border,
      // so the two can't change places.
      p.fill_triangle({r.xLeft + 4, r.yBottom + 4}, {r.xRight - 4, r.yBottom + 4},
                      {static_cast<LONG>(cx), r.yTop - 6}, Rgb{255, 255, 0});
      p.text(RECTL{r.xLeft, r.yBottom + 2, r.xRight, r.yTop - 4}, "!", kBlack,
             DT_CENTER | DT_VCENTER, "16.WarpSans Bold");
      return true;
    case SPTR_ICONERROR:
      p.fill_circle(cx, cy, radius, Rgb{255, 0, 0});
      p.fill(
          RECTL{static_cast<LONG>(cx - radius * 0.6), static_cast<LONG>(cy - radius / 6),
                static_cast<LONG>(cx + radius * 0.6) + 1, static_cast<LONG>(cy + radius / 6) + 1},
          kWhite);
      return true;
    case SPTR_FOLDER:
      folder_glyph(p, RECTL{r.xLeft + 2, r.yBottom + 4, r.xRight - 2, r.yTop - 4});
      return true;
    case SPTR_FILE:
      p.fill(RECTL{r.xLeft + 6, r.yBottom + 2, r.xRight - 6, r.yTop - 2}, kWhite);
      p.outline(RECTL{r.xLeft + 6, r.yBottom + 2, r.xRight - 6, r.yTop - 2}, kBlack);
      return true;
    default:
      return false;
  }
}

void folder_glyph(Painter& p, const RECTL& r) {
  constexpr Rgb kManila{255, 204, 102};
  constexpr Rgb kEdge{153, 102, 0};
  LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
  RECTL body{r.xLeft, r.yBottom + h / 8, r.xRight, r.yTop - h / 4};
  // The tab overlaps the body by one row, so the body's top edge, drawn later, covers the tab's
  // lower edge. At 32 by 32 the body spans y 4 to 24 and the tab y 23 to 28.
  RECTL tab{r.xLeft, body.yTop - 1, r.xLeft + w / 2, r.yTop - h / 8};
  p.fill(tab, kManila);
  p.outline(tab, kEdge);
  p.fill(body, kManila);
  p.outline(body, kEdge);
}

}  // namespace pmsfx::gpi
