// The pictures the toolkit loads from the program's resources: bitmap 2001 (100 x 275, 16
// colours), shown by bk_window_set_bitmap on the installer's pages, and the icons 2000 (the
// installer), 3800 (a diskette) and 3810 (a folder, the directory chooser's icon), loaded by
// bk_window_set_icon. All of them are drawn by code.
#pragma once

#include "platform/pm/dialogs/resources.h"

namespace pmsfx {

inline constexpr ULONG kPageBitmapId = 2001;
inline constexpr int kPageBitmapWidth = 100;
inline constexpr int kPageBitmapHeight = 275;
inline constexpr ULONG kInstallerIconId = 2000;
inline constexpr ULONG kDisketteIconId = 3800;
inline constexpr ULONG kFolderIconId = 3810;
inline constexpr int kIconSize = 32;

DecodedBitmap page_bitmap();
// The icon with that id (an empty image for any other id). Transparent pixels have alpha 0.
DecodedBitmap toolkit_icon(ULONG id);

// Registers the bitmap and the three icons in the program's resource table (again is
// harmless).
void register_toolkit_pictures();

}  // namespace pmsfx
