// Boxes and the packing layout of the toolkit.
//
// A box is an invisible frame-class window that lines up the windows packed into it in one
// row (BOXHORZ) or one column (BOXVERT); boxes nest. Every top-level client window carries a
// box too. Whenever a client changes size, bk_layout measures the tree under its box, scales
// the expandable items and places every window with WinSetWindowPos. Coordinates are PM's:
// lower-left origin, y upwards; item 0 is the leftmost (row) or the lowest (column).
#pragma once

#include <cstdint>

#include "platform/pm/pm.h"

namespace pmsfx {

inline constexpr std::int32_t BOXHORZ = 0;
inline constexpr std::int32_t BOXVERT = 1;
inline constexpr std::int32_t ITEM_BOX = 0;
inline constexpr std::int32_t ITEM_WINDOW = 1;

// Room a drop-down combination box reaches below its slot, for its list.
inline constexpr LONG kDropDownAllowance = 100;

struct BoxItem {
  std::int32_t kind;         // ITEM_BOX or ITEM_WINDOW, decided at packing
  HWND window;               // the packed window
  std::int32_t width;        // current width (natural width for boxes, widened by stretch)
  std::int32_t height;       // current height
  std::int32_t orig_width;   // width given at packing
  std::int32_t orig_height;  // height given at packing
  std::int32_t h_expand;     // 1: takes a share of extra width
  std::int32_t v_expand;     // 1: takes a share of extra height
  std::int32_t pad;          // pixels kept free around the item on every side
  float x_ratio;             // scale factors used to place the item
  float y_ratio;
};

struct Box {
  std::int32_t item_count;
  std::int32_t orientation;  // BOXHORZ or BOXVERT
  std::int32_t pad;          // pixels kept free inside the box on every side
  std::int32_t parent_pad;   // copy of pad, written by the parent box
  HWND group_frame;          // the titled frame of a group box, else NULLHANDLE
  std::int32_t fixed_width;  // non-expandable part of the width (with 2 x pad)
  std::int32_t fixed_height;
  std::int32_t natural_height;  // natural size as measured by the parent (with 2 x pad)
  std::int32_t natural_width;
  float x_ratio;  // scale factors of the box, handed on to nested boxes
  float y_ratio;
  float parent_x_ratio;  // the parent's ratios, copied by the parent
  float parent_y_ratio;
  std::int32_t given_width;  // size the parent allots to the box
  std::int32_t given_height;
  BoxItem* items;  // item_count entries, owned; meaningless while item_count is 0
};

// What one run over a box measures: its natural size and its non-expandable part.
struct BoxSizes {
  std::int32_t natural_x;
  std::int32_t natural_y;
  std::int32_t fixed_x;
  std::int32_t fixed_y;
};

// What the layout needs from the window system. The toolkit's own host talks to PM; tests can
// record the placements of a tree built from plain records.
class LayoutHost {
 public:
  virtual ~LayoutHost() = default;
  // The Box the window carries, or null.
  virtual Box* box_of(HWND window) const = 0;
  // True for a drop-down combination box (class name beginning with "#2").
  virtual bool is_drop_down(HWND window) const = 0;
  // Places the window inside its parent and raises it above its siblings.
  virtual void place(HWND window, LONG x, LONG y, LONG cx, LONG cy) const = 0;
};

// The host of the toolkit: Box records found through the first window word, placements by
// WinSetWindowPos (HWND_TOP, SWP_MOVE | SWP_SIZE | SWP_ZORDER).
const LayoutHost& pm_layout_host();

// Creates a box window (a frame-class child of HWND_OBJECT, 2000 x 1000, pale grey) with its
// Box; returns the window.
HWND bk_box_new(LONG orientation, LONG pad);
// As bk_box_new, with a "9.WarpSans" static group frame titled `title` covering the box.
HWND bk_groupbox_new(LONG orientation, LONG pad, PCSZ title);

// Packs `item` into the box of `box` (or into the client box of a top-level frame, where the
// item always expands both ways). pack_start adds it after everything packed so far in
// reading order (appended in a row, at index 0 in a column); pack_end before everything.
void bk_box_pack_start(HWND box, HWND item, LONG width, LONG height, LONG hsize, LONG vsize,
                       LONG pad);
void bk_box_pack_end(HWND box, HWND item, LONG width, LONG height, LONG hsize, LONG vsize,
                     LONG pad);
// The common insertion step. A new entry packed at the start goes after everything in reading
// order (appended in a row, at index 0 in a column); at the end, before everything.
enum class PackAt { start, end };
void bk_box_insert(HWND box, HWND item, LONG width, LONG height, LONG hsize, LONG vsize, LONG pad,
                   PackAt where);

// Lays out the tree under `box` for a client area of width x height; nothing when either is 0
// or the window carries no Box.
void bk_layout(HWND box, LONG width, LONG height);
// The same over a Box record with a given host.
void bk_layout(const LayoutHost& host, Box* top, LONG width, LONG height);
// One run over a box: pass 1 measures, pass 2 places (descending twice), pass 3 re-places.
BoxSizes bk_layout_box(const LayoutHost& host, Box& box, int pass, int depth);

// Box records. A new record has no items and no group frame; null when memory ran out.
Box* box_create(std::int32_t orientation, std::int32_t pad);
// Releases a record and its items array.
void box_free(Box* box);
// Adds `entry` at index 0 (at_front) or at the end, replacing the items array by one entry
// longer. False, with the box unchanged, when the new array cannot be had.
bool box_add_item(Box& box, const BoxItem& entry, bool at_front);

// The toolkit keeps a registry of the records it attached to windows, so a window word that
// holds anything else never passes for a Box.
// Attaches `box` to `window` (first window word) and registers the pair.
void box_attach(HWND window, Box* box);
// The Box `window` carries (its first window word, when that is a registered record), or null.
Box* box_from_window(HWND window);
// Releases the Box of `window` and, through its items, of every box nested below it, each
// once; the window words are cleared where the windows still exist.
void box_release_tree(HWND window);
// Releases the records of box windows that no longer exist.
void box_release_orphans();
// Number of live Box records (for tests of their release).
int box_live_count();

}  // namespace pmsfx
