// Box records and their item arrays, apart from any window.
#include <algorithm>
#include <new>

#include "toolkit/box.h"

namespace pmsfx {

Box* box_create(std::int32_t orientation, std::int32_t pad) {
  Box* box = new (std::nothrow) Box{};
  if (box == nullptr) return nullptr;
  box->item_count = 0;
  box->orientation = orientation;
  box->pad = pad;
  box->group_frame = NULLHANDLE;
  box->items = nullptr;
  return box;
}

void box_free(Box* box) {
  if (box == nullptr) return;
  // Records of nested boxes survive this, since items hold only their window handles.
  delete[] box->items;
  delete box;
}

bool box_add_item(Box& box, const BoxItem& entry, bool at_front) {
  std::size_t old_count = box.item_count > 0 ? static_cast<std::size_t>(box.item_count) : 0;
  BoxItem* items = new (std::nothrow) BoxItem[old_count + 1];
  if (items == nullptr) return false;
  // With two old items, front insertion moves them to 1 and 2 and frees index 0; otherwise the
  // entry takes index 2.
  BoxItem* rest = at_front ? items + 1 : items;
  if (old_count != 0) std::copy(box.items, box.items + old_count, rest);
  items[at_front ? 0 : old_count] = entry;
  // Freed only after entry is copied, since entry may refer to an element of this array.
  delete[] box.items;
  box.items = items;
  box.item_count = static_cast<std::int32_t>(old_count + 1);
  return true;
}

}  // namespace pmsfx
