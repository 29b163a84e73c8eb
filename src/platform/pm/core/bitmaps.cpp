// Bitmap and pointer handles: each holds a decoded image. GpiCreateBitmap makes one from an
// OS/2 info header, GpiSetBitmapBits fills it from scan lines, GpiLoadBitmap and
// WinLoadPointer copy a registered resource.
#include "platform/pm/core/bitmaps.h"

#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "platform/pm/core/paint_internal.h"
#include "platform/pm/core/state.h"

namespace pmsfx {
namespace {

// Keeps decoded images in four tables behind one mutex: registered resources by id, and live
// bitmaps and pointers by handle. Loading copies a resource into a new handle entry, so later
// changes to either do not affect the other. Lookups give out copies made under the lock, while
// GpiSetBitmapBits decodes straight into the stored image. The mutex is not recursive, so a
// function that holds it must let go before calling another that takes it, such as add_bitmap or
// bitmap_valid.
struct PointerEntry {
  ULONG resource_id = 0;
  DecodedBitmap image;
};

struct Tables {
  std::mutex m;
  std::unordered_map<ULONG, DecodedBitmap> bitmap_resources;
  std::unordered_map<ULONG, DecodedBitmap> pointer_resources;
  std::unordered_map<HBITMAP, DecodedBitmap> bitmaps;
  std::unordered_map<HPOINTER, PointerEntry> pointers;
  // Handles count upwards and a deleted one is not reused, so a stale handle fails its lookup and
  // does not name a newer image.
  std::uint32_t next_bitmap = 0x60000001u;
  std::uint32_t next_pointer = 0x70000001u;
};

// The tables are created on first use and not destroyed, so they still exist for calls made while
// static objects are torn down at exit.
Tables& tables() {
  static auto* t = new Tables;
  return *t;
}

DecodedBitmap blank_image(int width, int height) {
  DecodedBitmap image;
  image.width = width;
  image.height = height;
  // Both factors are widened before multiplying, so large dimensions do not overflow an int.
  image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                      0xFF000000u);
  return image;
}

// Takes the lock itself, so the caller must not be holding it.
HBITMAP add_bitmap(DecodedBitmap image) {
  auto& t = tables();
  std::lock_guard lock(t.m);
  HBITMAP h = t.next_bitmap++;
  t.bitmaps.emplace(h, std::move(image));
  return h;
}

}  // namespace

void pm_register_pointer_resource(ULONG id, DecodedBitmap image) {
  auto& t = tables();
  std::lock_guard lock(t.m);
  // Replaces the resource for later loads; pointers already loaded from this id keep the image
  // they copied.
  t.pointer_resources[id] = std::move(image);
}

void pm_register_bitmap_resource(ULONG id, DecodedBitmap image) {
  auto& t = tables();
  std::lock_guard lock(t.m);
  t.bitmap_resources[id] = std::move(image);
}

bool pm_has_pointer_resource(ULONG id) {
  auto& t = tables();
  std::lock_guard lock(t.m);
  return t.pointer_resources.count(id) != 0;
}

std::optional<DecodedBitmap> pm_bitmap_image(HBITMAP hbm) {
  auto& t = tables();
  std::lock_guard lock(t.m);
  auto it = t.bitmaps.find(hbm);
  if (it == t.bitmaps.end()) return std::nullopt;
  // The copy is finished before the lock is released, so a concurrent GpiSetBitmapBits or
  // GpiDeleteBitmap cannot change it halfway.
  return it->second;
}

std::optional<DecodedBitmap> pm_pointer_image(HPOINTER hptr) {
  auto& t = tables();
  std::lock_guard lock(t.m);
  auto it = t.pointers.find(hptr);
  if (it == t.pointers.end()) return std::nullopt;
  return it->second.image;
}

ULONG pm_pointer_resource_id(HPOINTER hptr) {
  auto& t = tables();
  std::lock_guard lock(t.m);
  auto it = t.pointers.find(hptr);
  // System pointers also give 0, since WinQuerySysPointer stores them with that id.
  return it == t.pointers.end() ? 0 : it->second.resource_id;
}

namespace pmcore {
// The answer holds only for the moment: another thread may delete the bitmap right afterwards,
// which is why GpiSetBitmapBits looks the handle up again.
bool bitmap_valid(HBITMAP hbm) {
  auto& t = tables();
  std::lock_guard lock(t.m);
  return t.bitmaps.count(hbm) != 0;
}
}  // namespace pmcore

}  // namespace pmsfx

using namespace pmsfx;
using namespace pmsfx::pmcore;

HPOINTER APIENTRY WinLoadPointer(HWND, HMODULE, ULONG idres) {
  {
    auto& t = tables();
    std::lock_guard lock(t.m);
    auto it = t.pointer_resources.find(idres);
    if (it != t.pointer_resources.end()) {
      // Each load gets its own handle and its own copy of the image, so destroying one pointer
      // leaves others from the same resource intact.
      HPOINTER h = t.next_pointer++;
      t.pointers.emplace(h, PointerEntry{idres, it->second});
      return h;
    }
  }
  set_error(PMERR_RESOURCE_NOT_FOUND);
  return 0;
}

BOOL APIENTRY WinDestroyPointer(HPOINTER hptr) {
  auto& t = tables();
  std::lock_guard lock(t.m);
  return t.pointers.erase(hptr) ? TRUE : FALSE;
}

HPOINTER APIENTRY WinQuerySysPointer(HWND, LONG iptr, BOOL) {
  // One shared handle per system pointer, with an empty 32 x 32 picture.
  auto& t = tables();
  std::lock_guard lock(t.m);
  // Guarded by the table lock taken above, so two threads asking for the same pointer at once get
  // the same handle.
  static std::unordered_map<LONG, HPOINTER> system;
  auto it = system.find(iptr);
  if (it != system.end()) return it->second;
  HPOINTER h = t.next_pointer++;
  t.pointers.emplace(h, PointerEntry{0, blank_image(32, 32)});
  system[iptr] = h;
  return h;
}

HBITMAP APIENTRY GpiLoadBitmap(HPS, HMODULE, ULONG id, LONG, LONG) {
  std::optional<DecodedBitmap> image;
  {
    auto& t = tables();
    std::lock_guard lock(t.m);
    auto it = t.bitmap_resources.find(id);
    if (it != t.bitmap_resources.end()) image = it->second;
  }
  if (!image) {
    set_error(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  // The lock from the lookup has been released by the inner block; add_bitmap takes the same mutex
  // and would deadlock otherwise.
  return add_bitmap(std::move(*image));
}

HBITMAP APIENTRY GpiCreateBitmap(HPS, PBITMAPINFOHEADER2 pbmpNew, ULONG flOptions, PBYTE pbInitData,
                                 PBITMAPINFO2 pbmiInfoTable) {
  if (!pbmpNew) return 0;
  // The header is trusted as far as its own size field says, as PM trusts it.
  const auto* header = reinterpret_cast<const std::uint8_t*>(pbmpNew);
  std::uint32_t cb = 0;
  // Copied byte by byte, as are the fields below, so the header needs no particular alignment.
  std::memcpy(&cb, header, 4);
  auto format = parse_bitmap_info(header, cb);
  if (!format) {
    // parse_bitmap_info wants the colour table too; the size alone is enough here.
    std::int32_t w = 0, h = 0;
    // The old header holds 16-bit sizes at offsets 4 and 6, the newer one 32-bit sizes at offsets
    // 4 and 8. The header's own size field tells them apart.
    if (cb == kBitmapOldHeaderSize) {
      std::uint16_t w16 = 0, h16 = 0;
      std::memcpy(&w16, header + 4, 2);
      std::memcpy(&h16, header + 6, 2);
      w = w16;
      h = h16;
    } else if (cb >= kBitmapMinNewHeaderSize && cb <= kBitmapMaxNewHeaderSize) {
      std::memcpy(&w, header + 4, 4);
      std::memcpy(&h, header + 8, 4);
    }
    // A header size that fits neither layout leaves both dimensions at 0 and is refused here too.
    // The upper bound also keeps the pixel array to a known maximum.
    if (w <= 0 || h <= 0 || w > kBitmapMaxDimension || h > kBitmapMaxDimension) {
      set_error(PMERR_INVALID_PARAMETERS);
      return 0;
    }
    format = BitmapFormat{};
    format->width = w;
    format->height = h;
  }
  HBITMAP hbm = add_bitmap(blank_image(format->width, format->height));
  if ((flOptions & CBM_INIT) && pbInitData && pbmiInfoTable) {
    // GpiSetBitmapBits writes to whatever bitmap a presentation space has selected, so the new one
    // is selected into a temporary space just for the initial bits.
    HPS hps = WinGetPS(HWND_DESKTOP);
    GpiSetBitmap(hps, hbm);
    GpiSetBitmapBits(hps, 0, format->height, pbInitData, pbmiInfoTable);
    WinReleasePS(hps);
  }
  return hbm;
}

HBITMAP APIENTRY GpiSetBitmap(HPS hps, HBITMAP hbm) {
  // A zero handle skips the check and goes on to ps_select_bitmap; an unknown one is refused
  // before the space's selection changes.
  if (hbm && !bitmap_valid(hbm)) return HBM_ERROR;
  return ps_select_bitmap(hps, hbm);
}

LONG APIENTRY GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer,
                               PBITMAPINFO2 pbmiInfoTable) {
  HBITMAP hbm = ps_selected_bitmap(hps);
  if (!hbm || !pbBuffer || !pbmiInfoTable || lScans < 0) return -1;  // GPI_ALTERROR
  // The caller vouches for its header and colour table, as PM callers do.
  auto format = parse_bitmap_info(reinterpret_cast<const std::uint8_t*>(pbmiInfoTable),
                                  std::numeric_limits<std::size_t>::max());
  if (!format) return -1;
  std::size_t line = bitmap_scan_line_bytes(*format);
  if (line == 0) return -1;
  auto& t = tables();
  std::lock_guard lock(t.m);
  // The selection is only a handle, and the bitmap may have been deleted since it was selected, so
  // it is looked up again under the lock. The lock is held through the decoding, because the image
  // is written in place.
  auto it = t.bitmaps.find(hbm);
  if (it == t.bitmaps.end()) return -1;
  DecodedBitmap& image = it->second;
  // The buffer length is worked out from the format, not passed by the caller: 10 scans of 8 bytes
  // make 80 bytes, which the caller's buffer must really hold.
  int done = decode_bitmap_scan_lines(*format, pbBuffer, line * static_cast<std::size_t>(lScans),
                                      static_cast<int>(lScanStart), static_cast<int>(lScans),
                                      image.pixels.data(), image.width, image.height);
  return done < 0 ? -1 : done;
}

BOOL APIENTRY GpiDeleteBitmap(HBITMAP hbm) {
  auto& t = tables();
  std::lock_guard lock(t.m);
  return t.bitmaps.erase(hbm) ? TRUE : FALSE;
}
