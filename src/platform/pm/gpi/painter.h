// Drawing for WM_PAINT: a Painter begins the paint of a window (WinBeginPaint) and, while
// the window is being rendered onto its top-level window's surface, draws there in the
// window's own coordinates (origin lower left, y up, rectangles exclusive at the top and
// right as RECTL is), clipped to the window and its parents. Outside a render it draws
// nothing and only validates, which is what headless runs need.
#pragma once

#include <string>
#include <string_view>

#include "platform/pm/gpi/colors.h"
#include "platform/pm/image/bitmap_file.h"
#include "platform/pm/pm.h"

typedef struct _cairo cairo_t;

namespace pmsfx::gpi {

class Painter {
 public:
  explicit Painter(HWND hwnd);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  bool active() const { return cr_ != nullptr; }
  HWND hwnd() const { return hwnd_; }
  LONG width() const { return width_; }
  LONG height() const { return height_; }
  RECTL rect() const { return RECTL{0, 0, width_, height_}; }
  HPS hps() const { return hps_; }
  cairo_t* cr() const { return cr_; }

  // The window's font and colours (presentation parameters, inherited, else the fallbacks).
  std::string font() const;
  Rgb foreground(Rgb fallback) const;
  Rgb background(Rgb fallback) const;

  void fill(const RECTL& r, Rgb c);
  void outline(const RECTL& r, Rgb c);          // a one-pixel frame just inside r
  void hline(LONG x0, LONG x1, LONG y, Rgb c);  // pixels x0 .. x1 - 1 of row y
  void vline(LONG x, LONG y0, LONG y1, Rgb c);  // pixels y0 .. y1 - 1 of column x
  // A 3-D edge `width` pixels wide inside r: raised is white above and left, dark grey
  // below and right; sunken the other way round.
  void bevel(const RECTL& r, bool raised, int width = 1);
  // The sunken border of entry fields, list boxes and containers (two pixels).
  void field_border(const RECTL& r);
  // A dotted focus rectangle just inside r.
  void focus_rect(const RECTL& r);

  // Text in r with DT_ flags: DT_LEFT/CENTER/RIGHT, DT_TOP/VCENTER/BOTTOM, DT_WORDBREAK
  // (break at blanks to the width of r), DT_HALFTONE (drawn grey), DT_MNEMONIC ('~' marks
  // an underlined letter). Returns the height the text took.
  LONG text(const RECTL& r, std::string_view text, Rgb c, ULONG dt, std::string_view font = {});
  // One line with its top-left corner at (x, top).
  void text_line(LONG x, LONG top, std::string_view text, Rgb c, std::string_view font = {});

  void fill_triangle(POINTL a, POINTL b, POINTL c, Rgb color);
  void fill_circle(double cx, double cy, double radius, Rgb c);
  void stroke_circle(double cx, double cy, double radius, Rgb c, double width = 1);

  // A decoded image with its top-left corner at (x, top) at natural size, or stretched to r.
  void image(const DecodedBitmap& image, LONG x, LONG top);
  void image_stretched(const DecodedBitmap& image, const RECTL& r);

  // Device y of the top edge of PM row y (the window is `height` rows high).
  double dy(LONG y) const { return static_cast<double>(height_ - y); }

 private:
  HWND hwnd_;
  HPS hps_ = NULLHANDLE;
  cairo_t* cr_ = nullptr;
  LONG width_ = 0;
  LONG height_ = 0;
};

// Drawing for the PM calls that take a presentation space (WinFillRect, WinDrawBitmap):
// they reach the window's render target the same way. False when nothing is rendering.
bool fill_rect(HWND hwnd, const RECTL& r, LONG color_index);
bool draw_bitmap(HWND hwnd, HBITMAP hbm, const RECTL* source, const POINTL* at,
                 const RECTL* stretch_to);

}  // namespace pmsfx::gpi
