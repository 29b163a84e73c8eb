// The packing layout: measuring runs, ratios and placements over a tree of Box records.
//
// Ratios are single-precision values; each formula is evaluated in double precision from the
// stored single-precision and integer operands and rounded once when stored. A size derived
// from a ratio is trunc(s x r - s), cut toward zero. Sums are kept in 64 bits and every value
// handed on is brought back into 32 bits, so absurd script sizes never overflow.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "toolkit/box.h"

namespace pmsfx {
namespace {

std::int32_t to_int32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// trunc(s x r - s), kept within 32 bits.
std::int32_t growth(std::int32_t s, float r) {
  double d = std::trunc(static_cast<double>(s) * static_cast<double>(r) - s);
  if (std::isnan(d)) return 0;
  return static_cast<std::int32_t>(std::clamp<double>(d, INT32_MIN, INT32_MAX));
}

// numerator / denominator rounded once to single precision. A zero denominator gives a
// ratio of 1: the items concerned keep their natural size (plus the top box's extra pixel).
float ratio(double numerator, double denominator) {
  if (denominator == 0) return 1.0f;
  double r = numerator / denominator;
  if (std::isnan(r)) return 1.0f;
  return static_cast<float>(std::clamp<double>(r, -FLT_MAX, FLT_MAX));
}

// The boxes whose runs are in progress on this thread, outermost first. A box met again
// inside its own run (packed into itself, directly or through nested boxes) counts as a plain
// window there, so a cycle ends instead of recursing for ever.
thread_local std::vector<const Box*> boxes_in_progress;

struct InProgress {
  explicit InProgress(const Box& b) { boxes_in_progress.push_back(&b); }
  ~InProgress() { boxes_in_progress.pop_back(); }
  InProgress(const InProgress&) = delete;
  InProgress& operator=(const InProgress&) = delete;
};

// The Box of an ITEM_BOX item, or null when it has none or it is already being laid out.
Box* nested_box(const LayoutHost& host, const BoxItem& item) {
  if (item.kind != ITEM_BOX) return nullptr;
  Box* n = host.box_of(item.window);
  if (n == nullptr) return nullptr;
  for (const Box* open : boxes_in_progress) {
    if (open == n) return nullptr;
  }
  return n;
}

// Sums and maxima of one walk over a box.
struct Sums {
  std::int64_t used_x = 0, used_y = 0, fixed_x = 0, fixed_y = 0;
  std::int64_t max_w = 0, max_h = 0, fix_w = 0, fix_h = 0;
};

// The accumulation rules for one item. Here and below, any orientation other than BOXHORZ
// counts as BOXVERT.
void accumulate(const Box& b, const BoxItem& item, Sums& s) {
  std::int64_t p2 = 2 * static_cast<std::int64_t>(item.pad);
  std::int64_t w = item.width, h = item.height;
  if (b.orientation == BOXHORZ) {
    if (item.width != -1) {
      s.used_x += w + p2;
      s.fixed_x += item.h_expand == 1 ? p2 : w + p2;
    }
    s.max_h = std::max(s.max_h, h + p2);
    s.fix_h = std::max(s.fix_h, item.v_expand == 1 ? p2 : h + p2);
  } else {
    if (item.height != -1) {
      s.used_y += h + p2;
      s.fixed_y += item.v_expand == 1 ? p2 : h + p2;
    }
    s.max_w = std::max(s.max_w, w + p2);
    s.fix_w = std::max(s.fix_w, item.h_expand == 1 ? p2 : w + p2);
  }
}

BoxSizes totals(const Sums& s) {
  return BoxSizes{to_int32(s.used_x + s.max_w), to_int32(s.used_y + s.max_h),
                  to_int32(s.fixed_x + s.fix_w), to_int32(s.fixed_y + s.fix_h)};
}

// Walk 1, step 1a (pass 2 only): measure the nested box N of item I of B and hand B's
// ratios on to it, refined for N's own fixed content.
void prepare_nested(const LayoutHost& host, const Box& b, BoxItem& item, Box& n, int depth) {
  BoxSizes m = bk_layout_box(host, n, 1, depth + 1);
  n.fixed_width = to_int32(2 * static_cast<std::int64_t>(n.pad) + m.fixed_x);
  n.fixed_height = to_int32(2 * static_cast<std::int64_t>(n.pad) + m.fixed_y);
  item.width = n.given_width = m.natural_x;
  item.height = n.given_height = m.natural_y;
  n.parent_x_ratio = b.x_ratio;
  n.parent_y_ratio = b.y_ratio;
  n.parent_pad = n.pad;
  n.x_ratio = b.x_ratio;
  n.y_ratio = b.y_ratio;
  double t = 2.0 * (static_cast<double>(n.pad) + item.pad);
  double w = item.width, h = item.height;
  if (b.orientation != BOXHORZ) {
    if (t != w) n.x_ratio = ratio(b.x_ratio * w - t, w - t);
    if (item.height != n.fixed_height) {
      n.y_ratio = ratio(b.y_ratio * h - n.fixed_height, h - n.fixed_height);
    }
  } else {
    if (item.width != n.fixed_width) {
      n.x_ratio = ratio(b.x_ratio * w - n.fixed_width, w - n.fixed_width);
    }
    if (t != h) n.y_ratio = ratio(b.y_ratio * h - t, h - t);
  }
}

// Walk 1, step 2: the ratios that place item I of B.
void item_ratios(const Box& b, BoxItem& item, int pass, int depth) {
  if (pass < 2 || depth == 0) {
    item.x_ratio = b.x_ratio;
    item.y_ratio = b.y_ratio;
    return;
  }
  double t = 2.0 * (static_cast<double>(b.parent_pad) + item.pad);
  double gw = b.given_width, gh = b.given_height;
  double nw = b.natural_width, nh = b.natural_height;
  if (b.orientation != BOXHORZ) {
    item.x_ratio = ratio(b.parent_x_ratio * gw - t, nw - t);
    item.y_ratio = ratio(b.parent_y_ratio * gh - b.fixed_height, nh - b.fixed_height);
  } else {
    item.x_ratio = ratio(b.parent_x_ratio * gw - b.fixed_width, nw - b.fixed_width);
    item.y_ratio = ratio(b.parent_y_ratio * gh - t, nh - t);
  }
}

}  // namespace

BoxSizes bk_layout_box(const LayoutHost& host, Box& b, int pass, int depth) {
  InProgress in_progress(b);
  Sums s;
  s.used_x = s.used_y = 2 * static_cast<std::int64_t>(b.pad);

  // Walk 1: measure nested boxes, set the items' ratios, accumulate.
  for (std::int32_t i = 0; i < b.item_count; ++i) {
    BoxItem& item = b.items[i];
    if (Box* n = nested_box(host, item)) {
      if (pass == 2) prepare_nested(host, b, item, *n, depth);
      BoxSizes m = bk_layout_box(host, *n, pass, depth + 1);
      item.width = n->natural_width = m.natural_x;
      item.height = n->natural_height = m.natural_y;
    }
    item_ratios(b, item, pass, depth);
    accumulate(b, item, s);
  }
  BoxSizes sizes = totals(s);
  if (pass == 1) return sizes;

  // Walk 2: cross-axis stretch, then lay out nested boxes again from what they are given.
  for (std::int32_t i = 0; i < b.item_count; ++i) {
    BoxItem& item = b.items[i];
    if (b.orientation != BOXHORZ && item.h_expand == 1) {
      item.width = to_int32(s.max_w - 2 * static_cast<std::int64_t>(item.pad));
    }
    if (b.orientation == BOXHORZ && item.v_expand == 1) {
      item.height = to_int32(s.max_h - 2 * static_cast<std::int64_t>(item.pad));
    }
    if (Box* n = nested_box(host, item)) {
      if (depth > 0) {
        if (b.orientation != BOXHORZ) n->given_width = item.width;
        if (b.orientation == BOXHORZ) n->given_height = item.height;
      }
      bk_layout_box(host, *n, 3, depth + 1);
    }
  }

  // Walk 3: place the items along the main axis.
  std::int64_t cx = b.pad, cy = b.pad;
  for (std::int32_t i = 0; i < b.item_count; ++i) {
    BoxItem& item = b.items[i];
    std::int32_t w = item.width, h = item.height;
    std::int64_t p = item.pad;
    std::int64_t dx = growth(w, item.x_ratio);
    std::int64_t dy = growth(h, item.y_ratio);
    if (w <= 0 || h <= 0) continue;
    if (depth == 0) {
      dx += 1;
      dy += 1;
    }
    if (item.v_expand != 1) dy = 0;
    if (item.h_expand != 1) dx = 0;
    LONG x = to_int32(cx + p), y = to_int32(cy + p);
    LONG width = to_int32(w + dx), height = to_int32(h + dy);
    if (host.is_drop_down(item.window)) {
      host.place(item.window, x, to_int32(cy + p - kDropDownAllowance), width,
                 to_int32(h + dy + kDropDownAllowance));
    } else {
      host.place(item.window, x, y, width, height);
      Box* n = nested_box(host, item);
      if (n != nullptr && n->group_frame != NULLHANDLE) {
        host.place(n->group_frame, 0, 0, width, height);
      }
    }
    if (b.orientation == BOXHORZ) {
      cx += w + dx + 2 * p;
    } else {
      cy += h + dy + 2 * p;
    }
  }
  return sizes;
}

void bk_layout(const LayoutHost& host, Box* top, LONG width, LONG height) {
  if (width == 0 || height == 0 || top == nullptr) return;
  BoxSizes m = bk_layout_box(host, *top, 1, 0);
  top->x_ratio =
      ratio(static_cast<double>(width) - m.fixed_x, static_cast<double>(m.natural_x) - m.fixed_x);
  top->y_ratio =
      ratio(static_cast<double>(height) - m.fixed_y, static_cast<double>(m.natural_y) - m.fixed_y);
  bk_layout_box(host, *top, 2, 0);
}

}  // namespace pmsfx
