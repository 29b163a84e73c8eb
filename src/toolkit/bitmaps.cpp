// Resource bitmaps in static windows, and the "RUDUREZUZADO" window that shows an OS/2 bitmap
// file stretched to its size.
#include "toolkit/bitmaps.h"

#include <unistd.h>

#include <string>

#include "platform/cp/cp.h"
#include "platform/pm/image/bitmap_file.h"
#include "toolkit/event_loop.h"
#include "toolkit/widgets.h"

namespace pmsfx {
namespace {

bool bitmap_file_class_registered = false;

// Word 0 of a "RUDUREZUZADO" window: the bitmap it shows and owns.
constexpr LONG kBitmapWord = 0;
constexpr ULONG kBitmapFileWindowWords = 4;

// The whole file in a block of its own; released by the destructor with the file.
struct OpenBitmapFile {
  HFILE file = 0;
  PVOID block = nullptr;
  ULONG size = 0;
  ~OpenBitmapFile() {
    if (block != nullptr) DosFreeMem(block);
    if (file != 0) DosClose(file);
  }
};

bool readable(PCSZ file_name) {
  std::string host;
  return cp_host_path(file_name, host) == NO_ERROR && ::access(host.c_str(), R_OK) == 0;
}

// Reads the whole file; false when any step fails or delivers less than the file size.
bool read_whole_file(PCSZ file_name, OpenBitmapFile& f) {
  ULONG action = 0;
  APIRET rc = DosOpen(file_name, &f.file, &action, 0, FILE_ARCHIVED | FILE_READONLY,
                      OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE | OPEN_FLAGS_NOINHERIT, nullptr);
  if (rc != NO_ERROR || f.file == 0) {
    f.file = 0;
    return false;
  }
  FILESTATUS3 status{};
  if (DosQueryFileInfo(f.file, FIL_STANDARD, &status, sizeof status) != NO_ERROR) return false;
  f.size = status.cbFile;
  if (f.size == 0) return false;
  if (DosAllocMem(&f.block, f.size, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR) {
    f.block = nullptr;
    return false;
  }
  ULONG got = 0;
  return DosRead(f.file, f.block, f.size, &got) == NO_ERROR && got == f.size;
}

}  // namespace

HWND bk_bitmap_new(ULONG id) {
  return WinCreateWindow(HWND_OBJECT, WC_STATIC, nullptr, kBitmapStyle, 0, 0, kCreationWidth,
                         kCreationHeight, NULLHANDLE, HWND_TOP, id, nullptr, nullptr);
}

void bk_window_set_bitmap(HWND window, ULONG bitmap_id) {
  HPS hps = WinGetPS(window);
  HBITMAP bitmap = GpiLoadBitmap(hps, NULLHANDLE, bitmap_id, 0, 0);
  if (bitmap == HBM_ERROR) bitmap = NULLHANDLE;
  WinSetWindowBits(window, QWL_STYLE, SS_BITMAP, SS_TYPEMASK);
  WinSendMsg(window, set_bitmap_message, MPFROMLONG(bitmap), MPVOID);
  WinReleasePS(hps);
}

HWND bk_bitmapfile_new(ULONG id) {
  if (!bitmap_file_class_registered) {
    WinRegisterClass(bk_anchor(), kBitmapFileClass, bitmapfile_window_proc, 0,
                     kBitmapFileWindowWords);
    bitmap_file_class_registered = true;
  }
  return WinCreateWindow(HWND_OBJECT, kBitmapFileClass, nullptr, WS_VISIBLE, 0, 0, kCreationWidth,
                         kCreationHeight, NULLHANDLE, HWND_TOP, id, nullptr, nullptr);
}

int bk_bitmapfile_set_bitmap(HWND window, PCSZ file_name) {
  if (file_name == nullptr || !readable(file_name)) return 0;
  OpenBitmapFile f;
  if (!read_whole_file(file_name, f)) return 0;
  const auto* data = static_cast<const std::uint8_t*>(f.block);
  // Type, headers, colour table and every scan line must lie inside the file.
  auto layout = locate_bitmap_file(data, f.size);
  if (!layout) return 0;

  auto* info = const_cast<std::uint8_t*>(data + layout->info_offset);
  HPS hps = WinGetPS(window);
  HBITMAP bitmap =
      GpiCreateBitmap(hps, reinterpret_cast<PBITMAPINFOHEADER2>(info), 0, nullptr, nullptr);
  if (bitmap == NULLHANDLE || bitmap == HBM_ERROR) {
    WinReleasePS(hps);
    return 0;
  }
  GpiSetBitmap(hps, bitmap);
  GpiSetBitmapBits(hps, 0, static_cast<LONG>(layout->scan_lines),
                   const_cast<std::uint8_t*>(data + layout->bits_offset),
                   reinterpret_cast<PBITMAPINFO2>(info));
  WinReleasePS(hps);

  // The window owns the bitmap it shows: the one it held before is deleted here, not leaked.
  HBITMAP previous = WinQueryWindowULong(window, kBitmapWord);
  WinSendMsg(window, set_bitmap_message, MPFROMLONG(bitmap), MPVOID);
  if (previous != NULLHANDLE && previous != bitmap &&
      WinQueryWindowULong(window, kBitmapWord) == bitmap) {
    GpiDeleteBitmap(previous);
  }
  return 1;
}

MRESULT EXPENTRY bitmapfile_window_proc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE:
      WinDefWindowProc(window, msg, mp1, mp2);
      WinSetWindowULong(window, kBitmapWord, 0);
      return MRFROMLONG(0);
    case WM_DESTROY: {
      HBITMAP bitmap = WinQueryWindowULong(window, kBitmapWord);
      if (bitmap != NULLHANDLE) GpiDeleteBitmap(bitmap);
      return MRFROMLONG(1);
    }
    case WM_PAINT: {
      RECTL area{};
      HPS hps = WinBeginPaint(window, NULLHANDLE, &area);
      HBITMAP bitmap = WinQueryWindowULong(window, kBitmapWord);
      if (bitmap != NULLHANDLE) {
        RECTL whole{};
        WinQueryWindowRect(window, &whole);
        WinDrawBitmap(hps, bitmap, nullptr, reinterpret_cast<PPOINTL>(&whole), 0, 0, DBM_STRETCH);
      } else {
        WinFillRect(hps, &area, CLR_PALEGRAY);
      }
      WinEndPaint(hps);
      return MRFROMLONG(0);
    }
    case set_bitmap_message:
      WinSetWindowULong(window, kBitmapWord, LONGFROMMP(mp1));
      return MRFROMLONG(1);
    default:
      return WinDefWindowProc(window, msg, mp1, mp2);
  }
}

}  // namespace pmsfx
