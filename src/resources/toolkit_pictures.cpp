#include "resources/toolkit_pictures.h"

#include <cstdint>

#include "resources/picture_canvas.h"

namespace pmsfx {
namespace {

// A night sky over an open carton from which a disc rises: what an installer does.
Canvas draw_page_bitmap() {
  Canvas c(kPageBitmapWidth, kPageBitmapHeight, kBlack);
  c.dither_rows(0, 90, kBlack, kDarkBlue);
  c.dither_rows(91, 200, kDarkBlue, kBlue);
  c.dither_rows(201, 274, kBlue, kDarkCyan);

  // Stars at fixed pseudo-random places in the upper sky.
  std::uint32_t seed = 2001;
  for (int i = 0; i < 26; ++i) {
    seed = seed * 1103515245u + 12345u;
    int x = static_cast<int>((seed >> 16) % 96) + 2;
    seed = seed * 1103515245u + 12345u;
    int y = static_cast<int>((seed >> 16) % 80) + 2;
    c.set(x, y, i % 3 == 0 ? kYellow : kWhite);
    if (i % 4 == 0) {
      c.set(x - 1, y, kPaleGray);
      c.set(x + 1, y, kPaleGray);
      c.set(x, y - 1, kPaleGray);
      c.set(x, y + 1, kPaleGray);
    }
  }

  // The disc, lit from the upper left.
  const double dx = 50, dy = 118;
  c.fill_ellipse(dx + 2, dy + 2, 31, 31, kBlack);  // shadow
  c.fill_ellipse(dx, dy, 31, 31, kDarkGray);
  c.fill_ellipse(dx - 1, dy - 1, 29, 29, kPaleGray);
  c.fill_ellipse(dx - 3, dy - 3, 22, 22, kWhite);
  c.fill_ellipse(dx, dy, 21, 21, kPaleGray);
  c.fill_polygon({{dx, dy}, {dx + 30, dy - 8}, {dx + 22, dy - 24}}, kCyan);
  c.fill_polygon({{dx, dy}, {dx - 30, dy + 8}, {dx - 22, dy + 24}}, kMagenta);
  c.fill_ellipse(dx, dy, 10, 10, kDarkGray);
  c.fill_ellipse(dx, dy, 8, 8, kPaleGray);
  c.fill_ellipse(dx, dy, 4, 4, kBlack);

  // Sparks along the path from the carton to the disc.
  for (int y = 156; y <= 190; y += 6) {
    c.set(30, y, kCyan);
    c.set(70, y + 3, kCyan);
    c.set(50, y + 1, kWhite);
  }

  // The carton: dark inside, open flaps, front and side faces.
  c.fill_polygon({{18, 206}, {82, 206}, {92, 196}, {28, 196}}, kBlack);    // opening
  c.fill_polygon({{18, 206}, {28, 196}, {14, 180}, {4, 192}}, kYellow);    // left flap
  c.fill_polygon({{82, 206}, {92, 196}, {98, 214}, {88, 222}}, kOlive);    // right flap
  c.fill_polygon({{28, 196}, {92, 196}, {88, 186}, {32, 186}}, kOlive);    // back flap
  c.fill_rect(18, 207, 81, 262, kOlive);                                   // front
  c.fill_polygon({{82, 206}, {92, 196}, {92, 252}, {82, 262}}, kDarkRed);  // side
  c.line({18, 207}, {81, 207}, 1, kYellow);                                // lit edge
  c.fill_rect(44, 207, 55, 262, kYellow);                                  // tape
  c.line({44, 207}, {44, 262}, 1, kOlive);
  c.line({55, 207}, {55, 262}, 1, kOlive);
  c.frame_rect(18, 207, 81, 262, kBlack);
  c.line({82, 262}, {92, 252}, 1, kBlack);
  c.line({92, 196}, {92, 252}, 1, kBlack);
  // Its shadow on the ground.
  c.fill_polygon({{18, 263}, {82, 263}, {96, 253}, {98, 258}, {86, 270}, {22, 270}}, kDarkBlue);
  return c;
}

// A carton with an arrow pointing into it.
Canvas draw_installer_icon() {
  Canvas c(kIconSize, kIconSize, kTransparent);
  c.fill_polygon({{5, 18}, {24, 18}, {28, 14}, {9, 14}}, kBlack);
  c.fill_polygon({{5, 18}, {9, 14}, {3, 9}, {0, 14}}, kYellow);
  c.fill_polygon({{24, 18}, {28, 14}, {31, 20}, {28, 23}}, kOlive);
  c.fill_rect(5, 18, 24, 30, kOlive);
  c.fill_polygon({{25, 18}, {28.5, 14.5}, {28.5, 27}, {25, 31}}, kDarkRed);
  c.fill_rect(13, 18, 16, 30, kYellow);
  c.frame_rect(5, 18, 24, 30, kBlack);
  c.fill_rect(13, 0, 18, 8, kBlue);
  c.fill_polygon({{8, 8}, {24, 8}, {16, 16}}, kBlue);
  c.line({13, 0}, {13, 8}, 1, kDarkBlue);
  c.line({8, 8}, {16, 16}, 1, kDarkBlue);
  return c;
}

// A 3.5-inch diskette.
Canvas draw_diskette_icon() {
  Canvas c(kIconSize, kIconSize, kTransparent);
  c.fill_polygon({{2, 2}, {26, 2}, {30, 6}, {30, 30}, {2, 30}}, kDarkBlue);
  c.line({2, 2}, {26, 2}, 1, kBlack);
  c.line({26, 2}, {30, 6}, 1, kBlack);
  c.line({30, 6}, {30, 30}, 1, kBlack);
  c.line({2, 30}, {30, 30}, 1, kBlack);
  c.line({2, 2}, {2, 30}, 1, kBlack);
  c.fill_rect(9, 3, 23, 12, kPaleGray);
  c.frame_rect(9, 3, 23, 12, kDarkGray);
  c.fill_rect(18, 5, 20, 10, kDarkBlue);
  c.fill_rect(6, 16, 26, 29, kWhite);
  c.frame_rect(6, 16, 26, 29, kDarkGray);
  for (int y = 19; y <= 26; y += 3) c.line({8, y + 0.5}, {24, y + 0.5}, 1, kBlue);
  c.set(4, 27, kBlack);
  c.set(28, 27, kBlack);
  return c;
}

// A closed folder with a tab, as the directory chooser shows one per directory.
Canvas draw_folder_icon() {
  Canvas c(kIconSize, kIconSize, kTransparent);
  c.fill_polygon({{2, 7}, {11, 7}, {14, 10}, {29, 10}, {29, 27}, {2, 27}}, kOlive);  // back and tab
  c.fill_polygon({{2, 13}, {30, 13}, {29, 27}, {2, 27}}, kYellow);                   // front
  c.line({2, 13.5}, {30, 13.5}, 1, kWhite);                                          // lit edge
  c.line({2, 7}, {11, 7}, 1, kBlack);
  c.line({11, 7}, {14, 10}, 1, kBlack);
  c.line({14, 10}, {29, 10}, 1, kBlack);
  c.line({29, 10}, {29, 27}, 1, kBlack);
  c.line({2, 27}, {29, 27}, 1, kBlack);
  c.line({2, 7}, {2, 27}, 1, kBlack);
  return c;
}

}  // namespace

DecodedBitmap page_bitmap() { return draw_page_bitmap().to_bitmap(); }

DecodedBitmap toolkit_icon(ULONG id) {
  switch (id) {
    case kInstallerIconId:
      return draw_installer_icon().to_bitmap();
    case kDisketteIconId:
      return draw_diskette_icon().to_bitmap();
    case kFolderIconId:
      return draw_folder_icon().to_bitmap();
    default:
      return {};
  }
}

void register_toolkit_pictures() {
  pm_register_bitmap_resource(kPageBitmapId, page_bitmap());
  for (ULONG id : {kInstallerIconId, kDisketteIconId, kFolderIconId}) {
    pm_register_pointer_resource(id, toolkit_icon(id));
  }
}

}  // namespace pmsfx
