// The packing layout over plain Box records: a recording host stands in for the window
// system, so every placement call and its order can be compared.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "toolkit/box.h"

namespace pmsfx {
namespace {

struct Placement {
  HWND window;
  LONG x, y, cx, cy;
  bool operator==(const Placement&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Placement& p) {
  return os << "{" << p.window << " at " << p.x << "," << p.y << " size " << p.cx << "x" << p.cy
            << "}";
}

class RecordingHost : public LayoutHost {
 public:
  Box* box_of(HWND window) const override {
    auto it = boxes.find(window);
    return it == boxes.end() ? nullptr : it->second;
  }
  bool is_drop_down(HWND window) const override { return drop_downs.count(window) != 0; }
  void place(HWND window, LONG x, LONG y, LONG cx, LONG cy) const override {
    log.push_back({window, x, y, cx, cy});
  }

  std::map<HWND, Box*> boxes;
  std::set<HWND> drop_downs;
  mutable std::vector<Placement> log;
};

// A tree of records shaped as the toolkit shapes it: a top-level client box (vertical,
// padding 0) into which everything packed directly expands both ways.
class Tree {
 public:
  static constexpr HWND kClient = 1;

  Tree() { top_ = add_box(kClient, BOXVERT, 0); }
  ~Tree() {
    for (auto& [w, box] : host.boxes) box_free(box);
  }

  HWND box(std::int32_t orientation, std::int32_t pad) {
    HWND w = next_++;
    add_box(w, orientation, pad);
    return w;
  }
  HWND window() { return next_++; }
  HWND drop_down() {
    HWND w = next_++;
    host.drop_downs.insert(w);
    return w;
  }
  void set_group_frame(HWND box, HWND frame) { host.boxes.at(box)->group_frame = frame; }

  // pack_start adds after everything in reading order, pack_end before.
  void pack(HWND into, HWND item, int w, int h, int hsize, int vsize, int pad, bool start = true) {
    Box& b = *host.boxes.at(into);
    if (into == kClient) hsize = vsize = 1;
    BoxItem entry{};
    entry.kind = host.boxes.count(item) ? ITEM_BOX : ITEM_WINDOW;
    entry.window = item;
    entry.width = entry.orig_width = w;
    entry.height = entry.orig_height = h;
    entry.h_expand = hsize != 0;
    entry.v_expand = vsize != 0;
    entry.pad = pad;
    bool vertical = b.orientation == BOXVERT;
    ASSERT_TRUE(box_add_item(b, entry, start ? vertical : !vertical));
  }

  // Lays out and returns the placement that stands for each window (the last one).
  std::map<HWND, Placement> layout(LONG width, LONG height) {
    host.log.clear();
    bk_layout(host, top_, width, height);
    std::map<HWND, Placement> last;
    for (const Placement& p : host.log) last[p.window] = p;
    return last;
  }

  Box* top() { return top_; }
  RecordingHost host;

 private:
  Box* add_box(HWND w, std::int32_t orientation, std::int32_t pad) {
    Box* b = box_create(orientation, pad);
    host.boxes[w] = b;
    return b;
  }
  Box* top_;
  HWND next_ = 100;
};

using Expected = std::vector<Placement>;

void expect_placements(const std::map<HWND, Placement>& got, const Expected& want,
                       std::size_t placed_windows) {
  for (const Placement& p : want) {
    auto it = got.find(p.window);
    ASSERT_NE(it, got.end()) << "window " << p.window << " was not placed";
    EXPECT_EQ(it->second, p);
  }
  EXPECT_EQ(got.size(), placed_windows);
}

// One worked example: a tree, a client size, and where every window ends up.
struct LayoutCase {
  const char* name;
  LONG width, height;
  // Builds the tree and returns the expected placements; `placed` is the number of windows
  // that are placed at all.
  Expected (*build)(Tree& t, std::size_t& placed);
};

class WorkedExample : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WorkedExample, PlacesEveryWindow) {
  Tree t;
  std::size_t placed = 0;
  Expected want = GetParam().build(t, placed);
  auto first = t.layout(GetParam().width, GetParam().height);
  expect_placements(first, want, placed);
  // The same size again gives the same placements, call for call.
  std::vector<Placement> first_log = t.host.log;
  t.layout(GetParam().width, GetParam().height);
  EXPECT_EQ(t.host.log, first_log);
}

Expected two_windows(Tree& t, std::size_t& placed) {
  HWND a = t.window(), b = t.window();
  t.pack(Tree::kClient, a, 200, 100, 0, 0, 0);
  t.pack(Tree::kClient, b, 200, 50, 0, 0, 0);
  placed = 2;
  return {{b, 0, 0, 301, 101}, {a, 0, 101, 301, 201}};
}

Expected fixed_and_expanding_row(Tree& t, std::size_t& placed, LONG r_width, LONG e_width) {
  HWND r = t.box(BOXHORZ, 0), f = t.window(), e = t.window();
  t.pack(r, f, 50, 20, 0, 0, 0);
  t.pack(r, e, 50, 20, 1, 0, 0);
  t.pack(Tree::kClient, r, 0, 0, 0, 0, 0);
  placed = 3;
  return {{r, 0, 0, r_width, 101}, {f, 0, 0, 50, 20}, {e, 50, 0, e_width, 20}};
}

Expected row_wide(Tree& t, std::size_t& placed) {
  return fixed_and_expanding_row(t, placed, 301, 250);
}

// 100 x 0.8f - 100 = -19.99999988 truncates to -19: the row is 82 wide, not 81.
Expected row_narrow(Tree& t, std::size_t& placed) {
  return fixed_and_expanding_row(t, placed, 82, 31);
}

Expected padded_box_and_text(Tree& t, std::size_t& placed) {
  HWND h = t.box(BOXHORZ, 2), b1 = t.window(), b2 = t.window(), text = t.window();
  t.pack(h, b1, 80, 30, 0, 0, 5);
  t.pack(h, b2, 80, 30, 1, 0, 5);
  t.pack(Tree::kClient, h, 0, 0, 0, 0, 0);
  t.pack(Tree::kClient, text, 100, 20, 0, 0, 3);
  placed = 4;
  return {{text, 3, 3, 394, 92}, {h, 0, 98, 408, 203}, {b1, 7, 7, 80, 30}, {b2, 97, 7, 303, 30}};
}

// The drop-down's slot starts at y = 40 (above a window 40 high once placed).
Expected drop_down(Tree& t, std::size_t& placed) {
  HWND combo = t.drop_down(), below = t.window();
  t.pack(Tree::kClient, combo, 100, 20, 0, 0, 0);
  t.pack(Tree::kClient, below, 100, 39, 0, 0, 0);
  placed = 2;
  return {{below, 0, 0, 101, 40}, {combo, 0, -60, 101, 121}};
}

// Width -1 takes no room and is never placed; width 0 is never placed and keeps the cursor
// where it is, although its padding counts in the box's size.
Expected no_room_items(Tree& t, std::size_t& placed) {
  HWND h = t.box(BOXHORZ, 0), none = t.window(), zero = t.window(), f = t.window();
  t.pack(h, none, -1, 20, 0, 0, 0);
  t.pack(h, zero, 0, 20, 0, 0, 5);
  t.pack(h, f, 50, 20, 0, 0, 0);
  t.pack(Tree::kClient, h, 0, 0, 0, 0, 0);
  placed = 2;
  return {{h, 0, 0, 61, 31}, {f, 0, 0, 50, 20}};
}

Expected pack_end_order(Tree& t, std::size_t& placed) {
  HWND h = t.box(BOXHORZ, 0), s1 = t.window(), s2 = t.window(), e1 = t.window();
  t.pack(h, s1, 10, 10, 0, 0, 0);
  t.pack(h, s2, 10, 10, 0, 0, 0);
  t.pack(h, e1, 10, 10, 0, 0, 0, /*start=*/false);
  t.pack(Tree::kClient, h, 0, 0, 0, 0, 0);
  placed = 4;
  return {{e1, 0, 0, 10, 10}, {s1, 10, 0, 10, 10}, {s2, 20, 0, 10, 10}, {h, 0, 0, 31, 11}};
}

Expected group_box(Tree& t, std::size_t& placed) {
  HWND g = t.box(BOXVERT, 10), frame = t.window(), x = t.window();
  t.set_group_frame(g, frame);
  t.pack(g, x, 50, 20, 1, 0, 0);
  t.pack(Tree::kClient, g, 0, 0, 0, 0, 0);
  placed = 3;
  return {{g, 0, 0, 201, 101}, {frame, 0, 0, 201, 101}, {x, 10, 10, 180, 20}};
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, WorkedExample,
    ::testing::Values(LayoutCase{"two_windows_300x300", 300, 300, two_windows},
                      LayoutCase{"row_300x100", 300, 100, row_wide},
                      LayoutCase{"row_80x100", 80, 100, row_narrow},
                      LayoutCase{"padded_box_and_text_400x300", 400, 300, padded_box_and_text},
                      LayoutCase{"drop_down", 100, 59, drop_down},
                      LayoutCase{"width_minus_one_and_zero", 60, 31, no_room_items},
                      LayoutCase{"pack_end_order_30x10", 30, 10, pack_end_order},
                      LayoutCase{"group_box_200x100", 200, 100, group_box}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutOrder, NestedItemsArePlacedInEachPassThenTheBoxAndItsFrame) {
  Tree t;
  std::size_t placed;
  group_box(t, placed);
  t.layout(200, 100);
  const HWND g = 100, frame = 101, x = 102;
  // Pass 2 over the group box places x, the pass-3 run places it again, then the top box
  // places the group box and at once its frame: each raised above the ones before.
  EXPECT_EQ(t.host.log, (std::vector<Placement>{{x, 10, 10, 180, 20},
                                                {x, 10, 10, 180, 20},
                                                {g, 0, 0, 201, 101},
                                                {frame, 0, 0, 201, 101}}));
}

TEST(LayoutOrder, ItemsArePlacedInArrayOrder) {
  Tree t;
  std::size_t placed;
  pack_end_order(t, placed);
  t.layout(30, 10);
  std::vector<HWND> order;
  for (const Placement& p : t.host.log) order.push_back(p.window);
  const HWND h = 100, s1 = 101, s2 = 102, e1 = 103;
  // H's items (e1, s1, s2) in both of its runs, then H.
  EXPECT_EQ(order, (std::vector<HWND>{e1, s1, s2, e1, s1, s2, h}));
}

TEST(Layout, ZeroOrMissingSizeDoesNothing) {
  Tree t;
  t.pack(Tree::kClient, t.window(), 10, 10, 0, 0, 0);
  EXPECT_TRUE(t.layout(0, 100).empty());
  EXPECT_TRUE(t.layout(100, 0).empty());
  bk_layout(t.host, nullptr, 100, 100);
  EXPECT_TRUE(t.host.log.empty());
}

TEST(Layout, ZeroDenominatorsUseARatioOfOne) {
  // No item is wider or taller than twice the largest padding: natural and fixed sizes of the
  // top box coincide on both axes.
  Tree t;
  HWND a = t.window(), b = t.window();
  t.pack(Tree::kClient, a, 0, 0, 0, 0, 4);
  t.pack(Tree::kClient, b, 2, 0, 0, 0, 3);
  auto placed = t.layout(500, 400);
  EXPECT_FLOAT_EQ(t.top()->x_ratio, 1.0f);
  EXPECT_FLOAT_EQ(t.top()->y_ratio, 1.0f);
  EXPECT_TRUE(placed.empty());  // heights of 0: never placed
}

TEST(Layout, SmallerThanFixedContentShrinksWithoutClamping) {
  Tree t;
  std::size_t placed;
  fixed_and_expanding_row(t, placed, 0, 0);
  auto got = t.layout(20, 100);
  // ratio 20 / 100 = 0.2f: the row grows by trunc(100 x 0.2f - 100) + 1 = -78; E shrinks
  // below 0.
  EXPECT_EQ(got.at(100).cx, 22);
  EXPECT_LT(got.at(102).cx, 0);
}

TEST(Layout, BoxPackedIntoItselfEnds) {
  Tree t;
  HWND h = t.box(BOXHORZ, 0), inner = t.box(BOXVERT, 0), w = t.window();
  t.pack(h, w, 10, 10, 0, 0, 0);
  t.pack(h, inner, 0, 0, 0, 0, 0);
  t.pack(inner, h, 0, 0, 0, 0, 0);  // a cycle h -> inner -> h
  t.pack(Tree::kClient, h, 0, 0, 0, 0, 0);
  auto got = t.layout(100, 100);
  EXPECT_EQ(got.count(w), 1u);
}

TEST(Layout, HugeSizesStayWithin32Bits) {
  Tree t;
  HWND h = t.box(BOXHORZ, 0), a = t.window(), b = t.window();
  t.pack(h, a, 2000000000, 2000000000, 1, 1, 2000000000);
  t.pack(h, b, 2000000000, 7, 1, 0, 0);
  t.pack(Tree::kClient, h, 0, 0, 0, 0, 0);
  t.layout(1, 1);  // must not overflow (UBSan) or fail
  SUCCEED();
}

TEST(BoxRecords, PackStartAndEndFollowTheOrientation) {
  Box* row = box_create(BOXHORZ, 0);
  BoxItem item{};
  item.window = 1;
  ASSERT_TRUE(box_add_item(*row, item, false));
  item.window = 2;
  ASSERT_TRUE(box_add_item(*row, item, false));
  item.window = 3;
  ASSERT_TRUE(box_add_item(*row, item, true));
  ASSERT_EQ(row->item_count, 3);
  EXPECT_EQ(row->items[0].window, 3u);
  EXPECT_EQ(row->items[1].window, 1u);
  EXPECT_EQ(row->items[2].window, 2u);
  box_free(row);
}

}  // namespace
}  // namespace pmsfx
