/*
 * Draws shapes into a grid of one-byte colour indexes and turns the result into 32-bit pixels at
 * the end. The shape methods write through Canvas::set, which drops points outside the grid, so
 * shapes may overlap the edges. Later shapes cover earlier ones, so the order of calls decides
 * what is seen.
 */
#include "resources/picture_canvas.h"

#include <algorithm>
#include <cmath>

namespace pmsfx {

BitmapPixel vga_color(std::uint8_t index) {
  static constexpr BitmapPixel kColors[16] = {
      0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
      0xFF008080, 0xFFCCCCCC, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
      0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
  };
  // Indexes above 15, kTransparent among them, give 0, a pixel with alpha 0; the 16 colours all
  // have alpha 255.
  return index < 16 ? kColors[index] : 0;
}

Canvas::Canvas(int width, int height, std::uint8_t fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

std::uint8_t Canvas::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kTransparent;
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Canvas::set(int x, int y, std::uint8_t color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = color;
}

void Canvas::fill_rect(int x0, int y0, int x1, int y1, std::uint8_t color) {
  for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) set(x, y, color);
  }
}

// Expects the smaller coordinates first, since it does not sort the corners as fill_rect does.
void Canvas::frame_rect(int x0, int y0, int x1, int y1, std::uint8_t color) {
  for (int x = x0; x <= x1; ++x) {
    set(x, y0, color);
    set(x, y1, color);
  }
  for (int y = y0; y <= y1; ++y) {
    set(x0, y, color);
    set(x1, y, color);
  }
}

void Canvas::fill_polygon(const std::vector<Point>& points, std::uint8_t color) {
  if (points.size() < 3) return;
  for (int y = 0; y < height_; ++y) {
    double cy = y + 0.5;
    std::vector<double> crossings;
    for (std::size_t i = 0; i < points.size(); ++i) {
      Point a = points[i], b = points[(i + 1) % points.size()];
      // Each edge includes its upper end and excludes its lower one, so a vertex shared by two
      // edges is not counted twice as the outline passes through. Horizontal edges never match,
      // which keeps the division below from dividing by zero.
      if ((a.y <= cy && b.y > cy) || (b.y <= cy && a.y > cy)) {
        crossings.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
      }
    }
    std::sort(crossings.begin(), crossings.end());
    // Sorted crossings pair up as entry and exit. A pair at 2 and 5 sets pixels 2, 3 and 4, whose
    // centres are 2.5 to 4.5.
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      for (int x = 0; x < width_; ++x) {
        double cx = x + 0.5;
        if (cx >= crossings[i] && cx < crossings[i + 1]) set(x, y, color);
      }
    }
  }
}

// Tests pixel centres, so both radii must be non-zero.
void Canvas::fill_ellipse(double cx, double cy, double rx, double ry, std::uint8_t color) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) set(x, y, color);
    }
  }
}

void Canvas::line(Point a, Point b, double thickness, std::uint8_t color) {
  double len = std::hypot(b.x - a.x, b.y - a.y);
  double r = thickness / 2;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      double px = x + 0.5, py = y + 0.5;
      // Position of the nearest point along the line, 0 at a and 1 at b. Clamping it rounds the
      // ends, and a zero length gives a dot around a.
      double t = len == 0 ? 0 : ((px - a.x) * (b.x - a.x) + (py - a.y) * (b.y - a.y)) / (len * len);
      t = std::clamp(t, 0.0, 1.0);
      double qx = a.x + t * (b.x - a.x), qy = a.y + t * (b.y - a.y);
      if (std::hypot(px - qx, py - qy) <= r) set(x, y, color);
    }
  }
}

void Canvas::dither_rows(int y0, int y1, std::uint8_t top, std::uint8_t bottom) {
  static constexpr int kBayer[4][4] = {
      {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // At row 45 of 0..90 the share is 45 * 17 / 91 = 8, so half the pixels take the bottom colour.
  // The first row has share 0 and the last 16, above every matrix value.
  for (int y = y0; y <= y1; ++y) {
    // Share of the bottom colour, 0..16.
    int share = y1 == y0 ? 16 : (y - y0) * 17 / (y1 - y0 + 1);
    for (int x = 0; x < width_; ++x) {
      set(x, y, kBayer[y & 3][x & 3] < share ? bottom : top);
    }
  }
}

DecodedBitmap Canvas::to_bitmap() const {
  DecodedBitmap image;
  image.width = width_;
  image.height = height_;
  image.pixels.reserve(pixels_.size());
  for (std::uint8_t p : pixels_) image.pixels.push_back(vga_color(p));
  return image;
}

}  // namespace pmsfx
