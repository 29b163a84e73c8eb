// Pictures in installer pages: a static window showing a bitmap of the program's resources at
// its natural size, and the toolkit's own class "RUDUREZUZADO", which shows a bitmap read from
// an OS/2 bitmap file ("BM" or "BA") stretched to fill the window.
#pragma once

#include "platform/pm/pm.h"

namespace pmsfx {

inline constexpr const char* kBitmapFileClass = "RUDUREZUZADO";
// The message that hands a bitmap to a picture window (SM_SETHANDLE for a static).
inline constexpr ULONG set_bitmap_message = 0x0100;
// The resource bitmap of the installer's pages.
inline constexpr ULONG kResourceBitmapId = 2001;

// A static window (WC_STATIC, style 0x80000001, no text) that shows nothing until
// bk_window_set_bitmap.
HWND bk_bitmap_new(ULONG id);
// Loads resource bitmap `bitmap_id` at its natural size and hands it to the static `window`,
// whose type becomes SS_BITMAP. An unknown id hands over an empty handle (nothing shown).
void bk_window_set_bitmap(HWND window, ULONG bitmap_id);

// A "RUDUREZUZADO" window (registered at the first call) that paints pale grey until it gets
// a bitmap.
HWND bk_bitmapfile_new(ULONG id);
// Reads the OS/2 bitmap file `file_name` (an OS/2 path) and hands its first image to
// `window`: 1 when done, 0 when the file is missing, unreadable, not "BM"/"BA", or its headers
// or pixel data do not lie inside the file (the window then keeps what it showed).
int bk_bitmapfile_set_bitmap(HWND window, PCSZ file_name);

// The window procedure of "RUDUREZUZADO".
MRESULT EXPENTRY bitmapfile_window_proc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace pmsfx
