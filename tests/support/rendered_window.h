// A top-level window rendered once into an image of its own, read in PM coordinates (origin at
// the lower left) of any window of its tree: for tests that check what the user would see.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "platform/pm/gpi/colors.h"
#include "platform/pm/gpi/render.h"
#include "platform/pm/pm.h"

namespace pmsfx::test {

class RenderedWindow {
 public:
  explicit RenderedWindow(HWND top) : top_(top), surface_(gpi::render_to_surface(top)) {}
  ~RenderedWindow() {
    if (surface_) cairo_surface_destroy(surface_);
  }
  RenderedWindow(const RenderedWindow&) = delete;
  RenderedWindow& operator=(const RenderedWindow&) = delete;

  bool ok() const { return surface_ != nullptr; }
  int width() const { return surface_ ? cairo_image_surface_get_width(surface_) : 0; }
  int height() const { return surface_ ? cairo_image_surface_get_height(surface_) : 0; }

  // The pixel at (x, y) of `hwnd` (a window of the rendered tree); black outside the image.
  gpi::Rgb at(HWND hwnd, LONG x, LONG y) const {
    POINTL pt{x, y};
    if (hwnd != top_) WinMapWindowPoints(hwnd, top_, &pt, 1);
    int dx = static_cast<int>(pt.x), dy = height() - 1 - static_cast<int>(pt.y);
    if (!surface_ || dx < 0 || dx >= width() || dy < 0 || dy >= height()) return gpi::kBlack;
    auto* row = reinterpret_cast<const std::uint32_t*>(
        cairo_image_surface_get_data(surface_) + dy * cairo_image_surface_get_stride(surface_));
    std::uint32_t v = row[dx];
    return gpi::Rgb{static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                    static_cast<int>(v & 0xFF)};
  }

  // How many pixels of `color` lie in `r` (coordinates of `hwnd`).
  int count(HWND hwnd, const RECTL& r, gpi::Rgb color) const {
    int n = 0;
    for (LONG y = r.yBottom; y < r.yTop; ++y)
      for (LONG x = r.xLeft; x < r.xRight; ++x) n += at(hwnd, x, y) == color;
    return n;
  }

 private:
  HWND top_;
  cairo_surface_t* surface_;
};

}  // namespace pmsfx::test
