// Box windows, packing and the PM side of the layout: the registry of Box records attached to
// windows, the host that places windows with WinSetWindowPos, and the release of records.
#include "toolkit/box.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "toolkit/widgets.h"

namespace pmsfx {
namespace {

// Box windows and top-level clients with the record attached to each. The toolkit runs on
// one thread, so the registry needs no lock. It is never destroyed: records of windows that
// still exist at exit stay reachable.
std::unordered_map<HWND, Box*>& registry() {
  static auto* boxes = new std::unordered_map<HWND, Box*>;
  return *boxes;
}

// The frame class's procedure, which box windows hand everything on to.
PFNWP frame_window_proc = nullptr;

// True when the class name of `window` begins with `prefix` (two characters such as "#1").
bool class_begins_with(HWND window, const char* prefix) {
  char name[64] = {};
  if (WinQueryClassName(window, sizeof name, name) <= 0) return false;
  return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

class PmLayoutHost : public LayoutHost {
 public:
  Box* box_of(HWND window) const override { return box_from_window(window); }
  bool is_drop_down(HWND window) const override { return class_begins_with(window, WC_COMBOBOX); }
  void place(HWND window, LONG x, LONG y, LONG cx, LONG cy) const override {
    WinSetWindowPos(window, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER);
  }
};

void release_record(HWND window, Box* box) {
  if (WinQueryWindowPtr(window, QWL_USER) == box) WinSetWindowPtr(window, QWL_USER, nullptr);
  registry().erase(window);
  box_free(box);
}

// Box windows release their own record when they are destroyed, wherever they are, so a box
// destroyed on its own, or nested at any depth, leaves nothing behind.
MRESULT EXPENTRY box_window_proc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_DESTROY) {
    auto it = registry().find(window);
    if (it != registry().end()) release_record(window, it->second);
  }
  return frame_window_proc != nullptr ? frame_window_proc(window, msg, mp1, mp2)
                                      : WinDefWindowProc(window, msg, mp1, mp2);
}

// A box window: frame class, child of the object window so it stays hidden until packed.
HWND create_box_window(LONG orientation, LONG pad, Box*& box) {
  box = box_create(static_cast<std::int32_t>(orientation), static_cast<std::int32_t>(pad));
  if (box == nullptr) return NULLHANDLE;
  HWND window = WinCreateWindow(HWND_OBJECT, WC_FRAME, nullptr, WS_VISIBLE, 0, 0, kCreationWidth,
                                kCreationHeight, NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
  if (window == NULLHANDLE) {
    box_free(box);
    box = nullptr;
    return NULLHANDLE;
  }
  box_attach(window, box);
  PFNWP previous = WinSubclassWindow(window, box_window_proc);
  if (frame_window_proc == nullptr && previous != box_window_proc) frame_window_proc = previous;
  return window;
}

}  // namespace

const LayoutHost& pm_layout_host() {
  static const PmLayoutHost host;
  return host;
}

void box_attach(HWND window, Box* box) {
  WinSetWindowPtr(window, QWL_USER, box);
  registry()[window] = box;
}

Box* box_from_window(HWND window) {
  if (window == NULLHANDLE) return nullptr;
  auto it = registry().find(window);
  if (it == registry().end()) return nullptr;
  if (WinQueryWindowPtr(window, QWL_USER) != it->second) return nullptr;
  return it->second;
}

void box_release_tree(HWND window) {
  // Collect the tree first through the items (not the window words: windows below may be
  // gone already), each record once even when packed twice or into itself.
  std::vector<HWND> pending{window};
  std::unordered_set<HWND> seen{window};
  std::vector<std::pair<HWND, Box*>> found;
  while (!pending.empty()) {
    HWND w = pending.back();
    pending.pop_back();
    auto it = registry().find(w);
    if (it == registry().end()) continue;
    Box* box = it->second;
    found.emplace_back(w, box);
    for (std::int32_t i = 0; i < box->item_count; ++i) {
      HWND child = box->items[i].window;
      if (box->items[i].kind == ITEM_BOX && seen.insert(child).second) pending.push_back(child);
    }
  }
  for (auto& [w, box] : found) release_record(w, box);
}

void box_release_orphans() {
  std::vector<std::pair<HWND, Box*>> dead;
  for (auto& [w, box] : registry()) {
    if (!WinIsWindow(NULLHANDLE, w)) dead.emplace_back(w, box);
  }
  for (auto& [w, box] : dead) release_record(w, box);
}

int box_live_count() { return static_cast<int>(registry().size()); }

HWND bk_box_new(LONG orientation, LONG pad) {
  Box* box;
  HWND window = create_box_window(orientation, pad, box);
  if (window != NULLHANDLE) bk_window_set_color(window, BK_CLR_PALEGRAY, BK_CLR_PALEGRAY);
  return window;
}

HWND bk_groupbox_new(LONG orientation, LONG pad, PCSZ title) {
  Box* box;
  HWND window = create_box_window(orientation, pad, box);
  if (window == NULLHANDLE) return NULLHANDLE;
  box->group_frame =
      WinCreateWindow(window, WC_STATIC, title, WS_VISIBLE | WS_GROUP | SS_GROUPBOX, 0, 0,
                      kCreationWidth, kCreationHeight, NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
  bk_window_set_color(window, BK_CLR_PALEGRAY, BK_CLR_PALEGRAY);
  bk_window_set_color(box->group_frame, BK_CLR_BLACK, BK_CLR_PALEGRAY);
  bk_window_set_font(box->group_frame, kToolkitFont);
  return window;
}

void bk_box_insert(HWND box, HWND item, LONG width, LONG height, LONG hsize, LONG vsize, LONG pad,
                   PackAt where) {
  HWND target = box;
  Box* record = box_from_window(box);
  if (record == nullptr) {
    // A top-level frame: pack into its client, where everything expands both ways.
    HWND client = WinWindowFromID(box, FID_CLIENT);
    if (client != NULLHANDLE && (record = box_from_window(client)) != nullptr) {
      target = client;
      hsize = vsize = 1;
    }
  }
  if (record == nullptr) return;

  BoxItem entry{};
  entry.kind = class_begins_with(item, WC_FRAME) ? ITEM_BOX : ITEM_WINDOW;
  entry.window = item;
  entry.width = entry.orig_width = static_cast<std::int32_t>(width);
  entry.height = entry.orig_height = static_cast<std::int32_t>(height);
  entry.pad = static_cast<std::int32_t>(pad);
  entry.h_expand = hsize != 0 ? 1 : 0;
  entry.v_expand = vsize != 0 ? 1 : 0;
  entry.x_ratio = entry.y_ratio = 1.0f;
  bool vertical = record->orientation != BOXHORZ;
  bool at_front = where == PackAt::start ? vertical : !vertical;
  if (!box_add_item(*record, entry, at_front)) return;

  // Controls notify the target's owner (the top-level frame once the tree is in a window);
  // entry fields keep having none.
  if (!class_begins_with(item, WC_ENTRYFIELD)) {
    HWND owner = WinQueryWindow(target, QW_OWNER);
    WinSetOwner(item, owner != NULLHANDLE ? owner : target);
  }
  WinSetParent(item, target, FALSE);
}

void bk_box_pack_start(HWND box, HWND item, LONG width, LONG height, LONG hsize, LONG vsize,
                       LONG pad) {
  bk_box_insert(box, item, width, height, hsize, vsize, pad, PackAt::start);
}

void bk_box_pack_end(HWND box, HWND item, LONG width, LONG height, LONG hsize, LONG vsize,
                     LONG pad) {
  bk_box_insert(box, item, width, height, hsize, vsize, pad, PackAt::end);
}

void bk_layout(HWND box, LONG width, LONG height) {
  bk_layout(pm_layout_host(), box_from_window(box), width, height);
}

}  // namespace pmsfx
