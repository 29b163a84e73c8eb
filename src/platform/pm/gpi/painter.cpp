/*
 * Draws the contents of PM windows with cairo, converting from PM coordinates, with y up from the
 * lower left, to a device whose y runs down from the top. A Painter reads the window's size and
 * borrows its render target once, when constructed; its lines and borders are built from fill,
 * while text goes through a Pango layout made for each call. Without a render target its drawing
 * methods do nothing. The free functions at the end fetch target and height anew at each call and
 * return false when there is no target. Images from either route pass through draw_image.
 */
#include "platform/pm/gpi/painter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/pm/core/bitmaps.h"
#include "platform/pm/core/window_internal.h"
#include "platform/pm/gpi/fonts.h"
#include "platform/pm/gpi/render.h"

namespace pmsfx::gpi {
namespace {

void set_color(cairo_t* cr, Rgb c) {
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

LONG window_height(HWND hwnd) {
  RECTL rect{};
  WinQueryWindowRect(hwnd, &rect);
  return rect.yTop - rect.yBottom;
}

// Device rectangle of a PM rectangle in a window `height` rows high.
void device_rect(cairo_t* cr, LONG height, const RECTL& r) {
  // Adds a path and leaves filling or clipping to the caller. In a window 100 rows high, yBottom
  // 10 and yTop 30 give a device y of 70 and a height of 20.
  cairo_rectangle(cr, r.xLeft, height - r.yTop, r.xRight - r.xLeft, r.yTop - r.yBottom);
}

// Pixels with alpha 0 (the transparent parts of icons) show what lies beneath.
cairo_surface_t* image_surface(const DecodedBitmap& image) {
  // The surface is returned even when creation failed, so the caller must check its status and
  // destroy it in both cases.
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.height; ++y) {
    // The stride counts bytes and may exceed four times the width, so each row is located through
    // it.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    const BitmapPixel* from = image.pixels.data() + static_cast<size_t>(y) * image.width;
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t v = from[x], a = v >> 24;
      if (a == 0xFF) {
        row[x] = v;
      } else {  // cairo wants premultiplied colour
        // Scales one channel by alpha: 255 at alpha 128 becomes 128, and at alpha 0 the whole
        // pixel becomes 0.
        auto mul = [&](int shift) { return (((v >> shift) & 0xFF) * a / 255) << shift; };
        row[x] = (a << 24) | mul(16) | mul(8) | mul(0);
      }
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

void draw_image(cairo_t* cr, const DecodedBitmap& image, double x, double y, double w, double h) {
  // The size check keeps image_surface from reading past the pixels, and the positive width and
  // height keep the scale below from dividing by zero.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < static_cast<size_t>(image.width) * image.height || w <= 0 || h <= 0)
    return;
  cairo_surface_t* surface = image_surface(image);
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_save(cr);
    // The clip is set before translating and scaling, so x, y, w and h are still window units
    // here. It confines cairo_paint, which otherwise covers everything it may reach.
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / image.width, h / image.height);
    cairo_set_source_surface(cr, surface, 0, 0);
    // Nearest-pixel sampling keeps stretched images free of blended colours.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  cairo_surface_destroy(surface);
}

std::string strip_mnemonic(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '~') out += c;
  return out;
}

// The mnemonic letter of a DT_MNEMONIC text as byte offsets into the UTF-8 text drawn (the
// text without its tildes): the character after the first '~'. Empty when there is none.
struct Mnemonic {
  std::size_t begin = 0, end = 0;
};
Mnemonic find_mnemonic(std::string_view text) {
  std::size_t tilde = text.find('~');
  // A tilde at the very end, or one followed by another tilde, marks no letter.
  if (tilde == std::string_view::npos || tilde + 1 >= text.size() || text[tilde + 1] == '~')
    return {};
  // The offsets count bytes after conversion, as Pango does. "Save ~as" gives 5 and 6; a code page
  // byte 0x81 before the tilde counts as two, since U+00FC takes two bytes in UTF-8.
  std::size_t begin = to_utf8(strip_mnemonic(text.substr(0, tilde))).size();
  std::size_t end = begin + to_utf8(text.substr(tilde + 1, 1)).size();
  return Mnemonic{begin, end};
}

// PM underlines the mnemonic letter with one line of the text's colour below it.
void underline(PangoLayout* layout, const Mnemonic& m) {
  if (m.end <= m.begin) return;
  PangoAttrList* attrs = pango_attr_list_new();
  PangoAttribute* line = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
  line->start_index = static_cast<guint>(m.begin);
  line->end_index = static_cast<guint>(m.end);
  // The list takes over the attribute, and the layout holds its own reference to the list, so the
  // list is the one thing to release here.
  pango_attr_list_insert(attrs, line);
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
}

}  // namespace

Painter::Painter(HWND hwnd) : hwnd_(hwnd) {
  // Paired with WinEndPaint in the destructor and called even when there is no render target, so
  // the window is validated all the same.
  hps_ = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
  RECTL rect{};
  WinQueryWindowRect(hwnd, &rect);
  width_ = rect.xRight - rect.xLeft;
  height_ = rect.yTop - rect.yBottom;
  cr_ = render_target(hwnd);
  if (!cr_) note_paint_outside_render(hwnd);
  if (cr_) {
    // Keeps the changes made while painting from outliving this Painter; the destructor restores
    // the state.
    cairo_save(cr_);
    // Hard edges, as PM draws: every pixel one colour of the scheme.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  }
}

Painter::~Painter() {
  // The context is borrowed, so its state is restored but it is not destroyed.
  if (cr_) cairo_restore(cr_);
  if (hps_) WinEndPaint(hps_);
}

std::string Painter::font() const { return pm_font_name(hwnd_); }

Rgb Painter::foreground(Rgb fallback) const {
  // The inner call supplies the fallback of the outer one: a colour index wins over an RGB value,
  // and the RGB value is used when the index is absent or is CLR_DEFAULT.
  return window_color(hwnd_, PP_FOREGROUNDCOLORINDEX,
                      window_color(hwnd_, PP_FOREGROUNDCOLOR, fallback));
}

Rgb Painter::background(Rgb fallback) const {
  return window_color(hwnd_, PP_BACKGROUNDCOLORINDEX,
                      window_color(hwnd_, PP_BACKGROUNDCOLOR, fallback));
}

void Painter::fill(const RECTL& r, Rgb c) {
  // Empty and inverted rectangles draw nothing, so the callers that build lines and borders from
  // fill need not check for them.
  if (!cr_ || r.xRight <= r.xLeft || r.yTop <= r.yBottom) return;
  set_color(cr_, c);
  device_rect(cr_, height_, r);
  cairo_fill(cr_);
}

void Painter::outline(const RECTL& r, Rgb c) {
  hline(r.xLeft, r.xRight, r.yTop - 1, c);
  hline(r.xLeft, r.xRight, r.yBottom, c);
  vline(r.xLeft, r.yBottom, r.yTop, c);
  vline(r.xRight - 1, r.yBottom, r.yTop, c);
}

// Row y covers y to y + 1, so row 0 of a window 100 rows high is device row 99.
void Painter::hline(LONG x0, LONG x1, LONG y, Rgb c) { fill(RECTL{x0, y, x1, y + 1}, c); }
void Painter::vline(LONG x, LONG y0, LONG y1, Rgb c) { fill(RECTL{x, y0, x + 1, y1}, c); }

// Paints `width` nested frames, each one pixel further in. The light lines keep the top right and
// bottom left corners, because the dark ones start at l + 1 and end below t - 1.
void Painter::bevel(const RECTL& r, bool raised, int width) {
  Rgb light = raised ? kWhite : kDarkGray;
  Rgb dark = raised ? kDarkGray : kWhite;
  for (int i = 0; i < width; ++i) {
    LONG l = r.xLeft + i, b = r.yBottom + i, rt = r.xRight - i, t = r.yTop - i;
    // Stops once the frames have used up the rectangle, however large `width` is.
    if (rt <= l || t <= b) break;
    hline(l, rt, t - 1, light);
    vline(l, b, t, light);
    hline(l + 1, rt, b, dark);
    vline(rt - 1, b, t - 1, dark);
  }
}

void Painter::field_border(const RECTL& r) {
  // Outer edge: shadow above and left, light below and right; inner edge black above and
  // left, pale below and right, as OS/2 draws its entry fields and lists.
  bevel(r, false, 1);
  // The second frame lies one pixel inside the first; a rectangle too small for it gets the outer
  // edge alone.
  RECTL inner{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
  if (inner.xRight <= inner.xLeft || inner.yTop <= inner.yBottom) return;
  hline(inner.xLeft, inner.xRight, inner.yTop - 1, kBlack);
  vline(inner.xLeft, inner.yBottom, inner.yTop, kBlack);
  hline(inner.xLeft + 1, inner.xRight, inner.yBottom, kPaleGray);
  vline(inner.xRight - 1, inner.yBottom, inner.yTop - 1, kPaleGray);
}

void Painter::focus_rect(const RECTL& r) {
  // Sets every second pixel, counted from the left and bottom edges: a width of 5 gives dots at 0,
  // 2 and 4.
  for (LONG x = r.xLeft; x < r.xRight; x += 2) {
    fill(RECTL{x, r.yTop - 1, x + 1, r.yTop}, kBlack);
    fill(RECTL{x, r.yBottom, x + 1, r.yBottom + 1}, kBlack);
  }
  for (LONG y = r.yBottom; y < r.yTop; y += 2) {
    fill(RECTL{r.xLeft, y, r.xLeft + 1, y + 1}, kBlack);
    fill(RECTL{r.xRight - 1, y, r.xRight, y + 1}, kBlack);
  }
}

LONG Painter::text(const RECTL& r, std::string_view value, Rgb c, ULONG dt,
                   std::string_view font_name) {
  if (!cr_ || value.empty()) return 0;
  std::string name = font_name.empty() ? font() : std::string(font_name);
  PangoLayout* layout = pango_cairo_create_layout(cr_);
  // The new layout gets the options and resolution that the measuring layout in fonts.cpp has, so
  // that drawn text takes the measured room. Pango must then be told that the context changed, or
  // the layout may keep results from before.
  apply_font_options(pango_layout_get_context(layout));
  pango_cairo_context_set_resolution(pango_layout_get_context(layout), 96.0);
  pango_layout_context_changed(layout);
  PangoFontDescription* desc = font_description(name);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  std::string utf8 = to_utf8((dt & DT_MNEMONIC) ? strip_mnemonic(value) : std::string(value));
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  // Takes the text with its tildes, while the offsets it yields fit the stripped text set on the
  // layout just above.
  if (dt & DT_MNEMONIC) underline(layout, find_mnemonic(value));
  LONG width = r.xRight - r.xLeft;
  if (dt & DT_WORDBREAK) {
    pango_layout_set_width(layout, std::max<LONG>(1, width) * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  pango_layout_set_alignment(layout, (dt & DT_CENTER)  ? PANGO_ALIGN_CENTER
                                     : (dt & DT_RIGHT) ? PANGO_ALIGN_RIGHT
                                                       : PANGO_ALIGN_LEFT);
  int text_w = 0, text_h = 0;
  pango_layout_get_pixel_size(layout, &text_w, &text_h);
  double x = r.xLeft;
  // Wrapped text has a layout width, within which Pango aligns the lines, so x stays at the left
  // edge. Unwrapped text has none and is placed by hand: 40 pixels of text centred in 100 start 30
  // in.
  if (!(dt & DT_WORDBREAK)) {
    if (dt & DT_CENTER)
      x = r.xLeft + (width - text_w) / 2;
    else if (dt & DT_RIGHT)
      x = r.xRight - text_w;
  }
  LONG box_h = r.yTop - r.yBottom;
  double top = dy(r.yTop);
  // The spare height goes above the text: 14 rows of text in a box of 20 move down by 3 when
  // centred and by 6 at the bottom.
  if (dt & DT_VCENTER)
    top += (box_h - text_h) / 2;
  else if (dt & DT_BOTTOM)
    top += box_h - text_h;
  cairo_save(cr_);
  // Text larger than r is cut off at its edges; the returned height still counts all of it.
  device_rect(cr_, height_, r);
  cairo_clip(cr_);
  // DT_HALFTONE overrides the colour passed in.
  set_color(cr_, (dt & DT_HALFTONE) ? kDarkGray : c);
  // Whole pixel positions keep the glyphs on the pixel grid.
  cairo_move_to(cr_, std::floor(x), std::floor(top));
  pango_cairo_show_layout(cr_, layout);
  cairo_restore(cr_);
  g_object_unref(layout);
  return text_h;
}

void Painter::text_line(LONG x, LONG top, std::string_view value, Rgb c,
                        std::string_view font_name) {
  LONG h = line_height(font_name.empty() ? font() : std::string(font_name));
  // text clips to its rectangle, so the right edge is put far beyond the window to leave long
  // lines uncut, and at least one pixel right of x.
  text(RECTL{x, top - h, std::max<LONG>(x + 1, width_ + 10000), top}, value, c, DT_LEFT | DT_TOP,
       font_name);
}

void Painter::fill_triangle(POINTL a, POINTL b, POINTL c, Rgb color) {
  if (!cr_) return;
  set_color(cr_, color);
  // Corners are converted as points, not as pixel rows, so y = 0 lies on the window's lower edge.
  cairo_move_to(cr_, a.x, dy(a.y));
  cairo_line_to(cr_, b.x, dy(b.y));
  cairo_line_to(cr_, c.x, dy(c.y));
  cairo_close_path(cr_);
  cairo_fill(cr_);
}

void Painter::fill_circle(double cx, double cy, double radius, Rgb c) {
  if (!cr_) return;
  set_color(cr_, c);
  // The centre is given in PM coordinates and flipped here; the radius needs no conversion.
  cairo_arc(cr_, cx, height_ - cy, radius, 0, 2 * M_PI);
  cairo_fill(cr_);
}

void Painter::stroke_circle(double cx, double cy, double radius, Rgb c, double width) {
  if (!cr_) return;
  set_color(cr_, c);
  cairo_set_line_width(cr_, width);
  cairo_arc(cr_, cx, height_ - cy, radius, 0, 2 * M_PI);
  cairo_stroke(cr_);
}

void Painter::image(const DecodedBitmap& picture, LONG x, LONG top) {
  if (cr_) draw_image(cr_, picture, x, dy(top), picture.width, picture.height);
}

void Painter::image_stretched(const DecodedBitmap& picture, const RECTL& r) {
  if (cr_) draw_image(cr_, picture, r.xLeft, dy(r.yTop), r.xRight - r.xLeft, r.yTop - r.yBottom);
}

bool fill_rect(HWND hwnd, const RECTL& r, LONG color_index) {
  cairo_t* cr = render_target(hwnd);
  if (!cr) {
    note_paint_outside_render(hwnd);
    return false;
  }
  // CLR_DEFAULT, CLR_BACKGROUND and unknown indexes fill with white.
  set_color(cr, rgb_of_index(color_index, kWhite));
  device_rect(cr, window_height(hwnd), r);
  cairo_fill(cr);
  return true;
}

bool draw_bitmap(HWND hwnd, HBITMAP hbm, const RECTL* source, const POINTL* at,
                 const RECTL* stretch_to) {
  cairo_t* cr = render_target(hwnd);
  if (!cr) {
    note_paint_outside_render(hwnd);
    return false;
  }
  std::optional<DecodedBitmap> picture = pm_bitmap_image(hbm);
  if (!picture) return false;
  if (source) {
    // Only the part of the bitmap named by `source` (bitmap coordinates, origin lower left).
    RECTL s = *source;
    s.xLeft = std::clamp<LONG>(s.xLeft, 0, picture->width);
    // The lower limit is the left edge just clamped, so a source outside the bitmap or turned
    // round gives an empty part, which draw_image skips, and not a negative size.
    s.xRight = std::clamp<LONG>(s.xRight, s.xLeft, picture->width);
    s.yBottom = std::clamp<LONG>(s.yBottom, 0, picture->height);
    s.yTop = std::clamp<LONG>(s.yTop, s.yBottom, picture->height);
    DecodedBitmap part;
    part.width = s.xRight - s.xLeft;
    part.height = s.yTop - s.yBottom;
    // Pixel rows are stored from the top down while `source` counts from the bottom: in a bitmap
    // 32 rows high, yBottom 0 and yTop 8 select rows 24 to 31.
    for (LONG y = picture->height - s.yTop; y < picture->height - s.yBottom; ++y)
      for (LONG x = s.xLeft; x < s.xRight; ++x)
        part.pixels.push_back(picture->pixels[y * picture->width + x]);
    picture = std::move(part);
  }
  LONG height = window_height(hwnd);
  // A stretch rectangle takes precedence over `at`. With neither, nothing is drawn, yet the result
  // is still true.
  if (stretch_to) {
    draw_image(cr, *picture, stretch_to->xLeft, height - stretch_to->yTop,
               stretch_to->xRight - stretch_to->xLeft, stretch_to->yTop - stretch_to->yBottom);
  } else if (at) {
    // `at` is the lower left corner: at y 10, a picture 32 rows high in a window of 100 has its
    // top at device row 58.
    draw_image(cr, *picture, at->x, height - at->y - picture->height, picture->width,
               picture->height);
  }
  return true;
}

}  // namespace pmsfx::gpi
