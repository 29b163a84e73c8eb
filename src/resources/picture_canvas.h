// A small raster canvas of 16 colour indexes for the pictures the program carries. The
// pictures are drawn by code at start-up, so no binary image is kept in the sources.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pm/image/bitmap_file.h"

namespace pmsfx {

// The 16 colours of the pictures (the standard VGA set of 16-colour OS/2 bitmaps).
enum Vga : std::uint8_t {
  kBlack,
  kDarkRed,
  kDarkGreen,
  kOlive,
  kDarkBlue,
  kDarkMagenta,
  kDarkCyan,
  kPaleGray,
  kDarkGray,
  kRed,
  kGreen,
  kYellow,
  kBlue,
  kMagenta,
  kCyan,
  kWhite,
  kTransparent = 255,  // icons only: shows what lies behind
};

BitmapPixel vga_color(std::uint8_t index);

struct Point {
  double x, y;
};

// Coordinates are pixels with (0, 0) at the top left, as the pictures are designed; the
// conversion to a bitmap keeps rows top first, as DecodedBitmap holds them.
class Canvas {
 public:
  Canvas(int width, int height, std::uint8_t fill);

  int width() const { return width_; }
  int height() const { return height_; }
  std::uint8_t at(int x, int y) const;
  void set(int x, int y, std::uint8_t color);

  void fill_rect(int x0, int y0, int x1, int y1, std::uint8_t color);  // inclusive corners
  void frame_rect(int x0, int y0, int x1, int y1, std::uint8_t color);
  // Fills the polygon (any simple polygon, even-odd rule at pixel centres).
  void fill_polygon(const std::vector<Point>& points, std::uint8_t color);
  void fill_ellipse(double cx, double cy, double rx, double ry, std::uint8_t color);
  // A line `thickness` pixels wide.
  void line(Point a, Point b, double thickness, std::uint8_t color);
  // Rows y0..y1 blend from `top` to `bottom` through a 4 x 4 ordered dither of two colours.
  void dither_rows(int y0, int y1, std::uint8_t top, std::uint8_t bottom);

  // The picture as pixels; transparent pixels become 0 (alpha 0).
  DecodedBitmap to_bitmap() const;

 private:
  int width_, height_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace pmsfx
