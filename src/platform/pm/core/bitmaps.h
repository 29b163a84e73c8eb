// Bitmap and pointer (icon) resources and handles. Resource id spaces are separate per kind,
// as on OS/2. Whoever owns a resource registers it at start-up (before the first
// WinLoadPointer / GpiLoadBitmap that needs it); registering an id again replaces the earlier
// entry. The handles belong to the window core because frames load their icons and
// presentation spaces select bitmaps; drawing them is the painting layer's part.
#pragma once

#include <optional>

#include "platform/pm/image/bitmap_file.h"
#include "platform/pm/pm.h"

namespace pmsfx {

// Pointer (icon) and bitmap resources, as decoded images.
void pm_register_pointer_resource(ULONG id, DecodedBitmap image);
void pm_register_bitmap_resource(ULONG id, DecodedBitmap image);
bool pm_has_pointer_resource(ULONG id);

// The image behind a bitmap handle (GpiLoadBitmap, GpiCreateBitmap) or pointer handle
// (WinLoadPointer); nullopt for an unknown handle. A copy, safe to use on any thread.
std::optional<DecodedBitmap> pm_bitmap_image(HBITMAP hbm);
std::optional<DecodedBitmap> pm_pointer_image(HPOINTER hptr);
// The resource id a pointer handle was loaded from (0 when unknown).
ULONG pm_pointer_resource_id(HPOINTER hptr);

}  // namespace pmsfx
