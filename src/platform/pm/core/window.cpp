// Classes, window creation and destruction, window words, the parent/owner trees and text.
#include <algorithm>
#include <cstring>

#include "platform/pm/core/state.h"

namespace pmsfx::pmcore {
namespace {

// Both callers turn the null result for a missing name, an empty name or a null procedure into
// their own failure value. The record is filled in before the mutex is taken, so other threads
// find it in the map complete.
std::shared_ptr<ClassInfo> register_class(PCSZ name, PFNWP proc, ULONG style, ULONG words) {
  if (!name || !*name || !proc) return nullptr;
  auto cls = std::make_shared<ClassInfo>();
  cls->name = name;
  cls->proc = proc;
  cls->style = style;
  cls->window_words = words;
  std::lock_guard lock(g().m);
  // Windows already made keep the class they were made with; new ones get this one.
  g().classes[cls->name] = cls;
  return cls;
}

// Puts `child` into the z-order, front being the top. An earlier entry for it is removed first, so
// the list holds a handle once even when the child was already there.
void insert_child_locked(Window* parent, HWND child, HWND behind) {
  auto& kids = parent->children;
  kids.erase(std::remove(kids.begin(), kids.end(), child), kids.end());
  if (behind == HWND_BOTTOM) {
    kids.push_back(child);
    return;
  }
  // With children A, B, C and `behind` B, the new child goes to it + 1, giving A, B, child, C. A
  // `behind` that is not among the children counts as HWND_TOP.
  auto it = std::find(kids.begin(), kids.end(), behind);
  if (behind == HWND_TOP || it == kids.end()) {
    kids.insert(kids.begin(), child);
  } else {
    kids.insert(it + 1, child);
  }
}

// A parent that is no longer in the map is passed over quietly.
void remove_child_locked(HWND parent, HWND child) {
  if (Window* p = find_locked(parent)) {
    auto& kids = p->children;
    kids.erase(std::remove(kids.begin(), kids.end(), child), kids.end());
  }
}

// Sets one presentation parameter of the window, replacing the value it had.
void put_presparam_locked(Window* w, ULONG id, std::vector<BYTE> value) {
  // An id occurs at most once in the list, which is why look-ups can stop at the first match.
  auto it = std::find_if(w->presparams.begin(), w->presparams.end(),
                         [&](auto& e) { return e.first == id; });
  if (it != w->presparams.end())
    it->second = std::move(value);
  else
    w->presparams.emplace_back(id, std::move(value));
}

// Presentation parameters as WinCreateWindow receives them: a byte count, then entries of
// id, byte count and bytes, packed without padding.
void parse_presparams_locked(Window* w, const void* pp) {
  if (!pp) return;
  const auto* base = static_cast<const BYTE*>(pp);
  // The block is packed, so its numbers may sit at any address; memcpy reads them without needing
  // alignment.
  ULONG total = 0;
  std::memcpy(&total, base, sizeof total);
  // `total` counts the entry bytes alone, not the count field in front of them, so `end` is
  // measured from the first entry.
  const BYTE* p = base + offsetof(PRESPARAMS, aparam);
  const BYTE* end = p + total;
  const std::size_t head = offsetof(PARAM, ab);
  // Goes on while a whole entry head still fits; a shorter remainder is ignored.
  while (p + head <= end) {
    ULONG id = 0, cb = 0;
    std::memcpy(&id, p + offsetof(PARAM, id), sizeof id);
    std::memcpy(&cb, p + offsetof(PARAM, cb), sizeof cb);
    // Compares the count with the bytes left instead of forming a pointer past the block. With 20
    // bytes left and a head of 8, a `cb` of 12 is taken and 13 ends the parse, keeping the entries
    // read so far.
    if (cb > static_cast<ULONG>(end - p - head)) break;
    put_presparam_locked(w, id, std::vector<BYTE>(p + head, p + head + cb));
    p += head + cb;
  }
}

// Walks up the parent links and counts a window as its own ancestor. WinSetParent relies on that
// to refuse a window as its own parent, while WinIsChild excludes the equal case itself.
bool is_ancestor_locked(HWND ancestor, HWND hwnd) {
  for (Window* w = find_locked(hwnd); w; w = find_locked(w->parent))
    if (w->hwnd == ancestor) return true;
  return false;
}

// Destroys `hwnd` and its tree: WM_DESTROY reaches the window first, while its children
// still exist, then each child in turn.
void destroy_tree(HWND hwnd) {
  // Works in steps: mark the window under the mutex, send WM_DESTROY without it, destroy the
  // children, then take the record out of the map. The record must outlast the message, because
  // the procedure may still look its window up.
  std::vector<HWND> kids;
  PFNWP proc = nullptr;
  bool other_thread = false;
  ThreadRec* me = self();
  {
    std::lock_guard lock(g().m);
    Window* w = find_locked(hwnd);
    // The flag stops a second pass, for example when the WM_DESTROY handler destroys the same
    // window again.
    if (!w || w->destroying) return;
    w->destroying = true;
    // Without WS_VISIBLE, visible_locked is false for this window and everything below it, so
    // invalidating them no longer asks for a paint.
    w->style &= ~WS_VISIBLE;
    w->paint_pending = false;
    // Focus may be on a descendant, so the test goes up from the focus window while the parent
    // links are still whole.
    if (g().focus && is_ancestor_locked(hwnd, g().focus)) g().focus = 0;
    if (g().active == hwnd) g().active = 0;
    if (g().sysmodal == hwnd) g().sysmodal = 0;
    // A dialog destroyed before it was dismissed ends with DID_ERROR; one already dismissed keeps
    // its result. The state is shared, so the modal loop can read it after the window is gone.
    if (w->dialog) {
      if (!w->dialog->dismissed) w->dialog->result = DID_ERROR;
      w->dialog->dismissed = true;
    }
    proc = w->proc;
    other_thread = w->thread && w->thread != me;
  }
  // A child made by another thread hears of it on that thread.
  if (other_thread)
    WinSendMsg(hwnd, WM_DESTROY, nullptr, nullptr);
  else if (proc)
    proc(hwnd, WM_DESTROY, nullptr, nullptr);
  {
    // Read after WM_DESTROY, so children the procedure made or destroyed meanwhile are accounted
    // for. It is a copy because each destroyed child removes itself from the parent's own list.
    std::lock_guard lock(g().m);
    if (Window* w = find_locked(hwnd)) kids = w->children;
  }
  for (HWND c : kids) destroy_tree(c);
  // Declared outside the locked block so that the record is freed after the unlock. The mutex is
  // not recursive, and a control state's deleter that called a function taking it would block.
  std::unique_ptr<Window> gone;
  {
    std::lock_guard lock(g().m);
    auto it = g().windows.find(hwnd);
    if (it == g().windows.end()) return;
    // What the child covered is the parent's to show again.
    if (Window* parent = find_locked(it->second->parent); visible_locked(parent))
      notify_display_locked(parent);
    remove_child_locked(it->second->parent, hwnd);
    if (it->second->thread) wake_locked(it->second->thread);  // a modal loop may wait
    gone = std::move(it->second);
    // A thread woken above must take the mutex before it can look, and by then the entry is gone.
    g().windows.erase(it);
    notify_changed_locked();
  }
  // The control state and surface are released outside the mutex.
}

}  // namespace
}  // namespace pmsfx::pmcore

using namespace pmsfx::pmcore;

namespace pmsfx {

// Same registration as WinRegisterClass, but failure sets no error code. Registering a known name
// replaces its entry in the map.
BOOL pm_register_system_class(PCSZ name, PFNWP proc, ULONG class_style, ULONG window_words) {
  return register_class(name, proc, class_style, window_words) ? TRUE : FALSE;
}

// The previous state is moved into `old`, which outlives the lock, so its deleter runs without the
// mutex. An unknown handle stores nothing.
void pm_set_control_state(HWND hwnd, std::shared_ptr<void> state) {
  std::shared_ptr<void> old;
  {
    std::lock_guard lock(g().m);
    Window* w = find_locked(hwnd);
    if (!w) return;
    old = std::move(w->control_state);
    w->control_state = std::move(state);
  }
}

// The window keeps ownership. The raw pointer must not be used after the state is replaced or the
// window destroyed, unless the caller holds a share of it elsewhere.
void* pm_control_state(HWND hwnd) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  return w ? w->control_state.get() : nullptr;
}

// Returns a copy, since another thread may change the text as soon as the mutex is released.
std::string pm_window_text(HWND hwnd) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  return w ? w->text : std::string();
}

// Changes the stored text and nothing else: no repaint and no message. A procedure handling
// WM_SETWINDOWPARAMS can therefore call it without being sent that message again.
void pm_store_window_text(HWND hwnd, std::string_view text) {
  std::lock_guard lock(g().m);
  if (Window* w = find_locked(hwnd)) w->text.assign(text);
}

USHORT pm_window_id(HWND hwnd) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  return w ? w->id : 0;
}

ULONG pm_window_style(HWND hwnd) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  return w ? w->style : 0;
}

HWND pm_window_owner(HWND hwnd) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  return w ? w->owner : 0;
}

namespace {

// The owner a control reports to, and the control's id. False when the control is gone or
// its owner is none, the desktop or the object window: then nobody hears from it.
bool reporting_owner(HWND control, HWND& owner, USHORT& id) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(control);
  if (!w) return false;
  // Copied out under the mutex so that the callers can send or post after it is released.
  owner = w->owner;
  id = w->id;
  return owner && owner != HWND_DESKTOP && owner != HWND_OBJECT;
}

}  // namespace

// Sends, so the control waits for the owner's answer, across threads if need be. The id goes in
// the low half of mp1 and the code in the high half: id 5 with code 2 gives 0x00020005.
MRESULT pm_notify_owner(HWND control, USHORT code, MPARAM mp2) {
  HWND owner = 0;
  USHORT id = 0;
  if (!reporting_owner(control, owner, id)) return nullptr;
  return WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(id, code), mp2);
}

// Posts instead of sending, so the control's procedure can return before the owner acts on the
// command. Any nonzero `pointer` is passed on as 1.
BOOL pm_post_command(HWND control, USHORT source, BOOL pointer) {
  HWND owner = 0;
  USHORT id = 0;
  if (!reporting_owner(control, owner, id)) return FALSE;
  return WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(source, pointer ? 1 : 0));
}

bool pm_is_window_thread(HWND hwnd) {
  ThreadRec* me = self();
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  // The desktop and object windows have a null thread, so the answer for them is false on every
  // thread.
  return w && w->thread == me;
}

HWND pm_top_level(HWND hwnd) {
  std::lock_guard lock(g().m);
  return top_level_locked(hwnd);
}

// Any window of a tree leads to the surface of its top-level window, made on the first request.
// The shared pointer keeps the surface alive for the caller even if the window is destroyed
// meanwhile.
std::shared_ptr<WindowSurface> pm_window_surface(HWND top_level) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(top_level_locked(top_level));
  if (!w || w->hwnd == HWND_DESKTOP || w->hwnd == HWND_OBJECT) return nullptr;
  if (!w->surface) w->surface = std::make_shared<WindowSurface>();
  return w->surface;
}

bool pm_needs_paint(HWND hwnd) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  // Reads `invalid`, not `paint_pending`: the answer stays true after WM_PAINT was handed out,
  // until the window is validated, and it can be true for a hidden window.
  return w && w->invalid;
}

}  // namespace pmsfx

BOOL APIENTRY WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                               ULONG cbWindowData) {
  if (!register_class(pszClassName, pfnWndProc, flStyle, cbWindowData)) {
    set_error(PMERR_INVALID_PARAMETERS);
    return FALSE;
  }
  return TRUE;
}

HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x,
                              LONG y, LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind,
                              ULONG id, PVOID pCtlData, PVOID pPresParams) {
  ThreadRec* me = self();
  HWND hwnd = 0;
  PFNWP proc = nullptr;
  {
    std::lock_guard lock(g().m);
    // A window's messages are handled by the thread that made it, so a thread without a queue may
    // not make one.
    if (!me->hmq) {
      set_error_locked(PMERR_NO_MSG_QUEUE);
      return 0;
    }
    Window* parent = find_locked(hwndParent);
    auto cls_it = pszClass ? g().classes.find(pszClass) : g().classes.end();
    if (!parent || parent->destroying) {
      set_error_locked(PMERR_INVALID_HWND);
      return 0;
    }
    if (cls_it == g().classes.end()) {
      set_error_locked(PMERR_INVALID_PARAMETERS);
      return 0;
    }
    auto w = std::make_unique<Window>();
    hwnd = w->hwnd = g().next_handle++;
    w->cls = cls_it->second;
    w->proc = proc = w->cls->proc;
    w->style = flStyle;
    // Cut to 16 bits: 0x10005 is stored as 5. WinWindowFromID cuts its argument the same way, so
    // the look-up still matches.
    w->id = static_cast<USHORT>(id);
    w->parent = hwndParent;
    // An owner that does not exist is recorded as none; the creation goes on.
    w->owner = (hwndOwner && find_locked(hwndOwner)) ? hwndOwner : 0;
    w->x = x;
    w->y = y;
    w->cx = std::max<LONG>(cx, 0);
    w->cy = std::max<LONG>(cy, 0);
    if (pszName) w->text = pszName;
    // Rounds the byte count up to whole 4-byte slots: 6 bytes give (6 + 3) / 4 = 2, and 8 bytes
    // also give 2. `words` and `ptrs` have equal length and describe the same slots.
    std::size_t slots = (w->cls->window_words + 3) / 4;
    w->words.assign(slots, 0);
    w->ptrs.assign(slots, nullptr);
    w->thread = me;
    parse_presparams_locked(w.get(), pPresParams);
    insert_child_locked(parent, hwnd, hwndInsertBehind ? hwndInsertBehind : HWND_TOP);
    // The record must be in the map before WM_CREATE, or the procedure could not look up its own
    // window or give it children.
    g().windows.emplace(hwnd, std::move(w));
  }
  // Carries the arguments as the caller gave them: a negative cx appears here unchanged although
  // the record holds 0.
  CREATESTRUCT cs{pPresParams, pCtlData, id,      hwndInsertBehind, hwndOwner, cy,        cx,
                  y,           x,        flStyle, pszName,          pszClass,  hwndParent};
  // A non-null answer to WM_CREATE refuses the window. The whole tree goes, with any children made
  // so far, and the error is set last so that nothing done during the destruction replaces it.
  if (proc(hwnd, WM_CREATE, pCtlData, &cs) != nullptr) {
    destroy_tree(hwnd);
    set_error(PMERR_INVALID_PARAMETERS);
    return 0;
  }
  LONG now_cx = 0, now_cy = 0;
  {
    std::lock_guard lock(g().m);
    Window* w = find_locked(hwnd);
    // The procedure may have destroyed the window while handling WM_CREATE.
    if (!w) return 0;
    // Read again because the procedure may have resized the window since the record was filled.
    now_cx = w->cx;
    now_cy = w->cy;
    invalidate_locked(w, false);
    notify_changed_locked();
  }
  // The old size is reported as 0 by 0. A window that is still 0 by 0 has no change to report.
  if (now_cx || now_cy) proc(hwnd, WM_SIZE, MPFROM2SHORT(0, 0), MPFROM2SHORT(now_cx, now_cy));
  return hwnd;
}

BOOL APIENTRY WinDestroyWindow(HWND hwnd) {
  ThreadRec* me = self();
  {
    std::lock_guard lock(g().m);
    Window* w = find_live_or_fail_locked(hwnd);
    if (!w) return FALSE;
    // The creating thread alone may start a destruction. Children made by other threads are still
    // reached, because destroy_tree goes down the tree without this test.
    if (w->thread != me) {
      set_error_locked(PMERR_WRONG_THREAD);
      return FALSE;
    }
    // A destruction already under way counts as success, so a WM_DESTROY handler may call this on
    // its own window.
    if (w->destroying) return TRUE;
  }
  destroy_tree(hwnd);
  return TRUE;
}

BOOL APIENTRY WinIsWindow(HAB, HWND hwnd) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  // A window being destroyed is still in the map but is already reported as gone.
  return (w && !w->destroying) ? TRUE : FALSE;
}

PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  if (!w || !w->thread || !pfnwp) {
    set_error_locked(PMERR_INVALID_HWND);
    return nullptr;
  }
  // The old procedure is returned so that the new one can pass messages on to it. Later deliveries
  // read the new pointer from the record; a call already running is not affected.
  PFNWP old = w->proc;
  w->proc = pfnwp;
  return old;
}

LONG APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  if (!w || !pch || cchMax <= 0) {
    if (pch && cchMax > 0) pch[0] = 0;
    if (!w) set_error_locked(PMERR_INVALID_HWND);
    return 0;
  }
  const std::string& name = w->cls->name;
  // cchMax includes the terminator: a 10-character name with cchMax 5 copies 4 characters and
  // returns 4.
  std::size_t n = std::min<std::size_t>(name.size(), static_cast<std::size_t>(cchMax - 1));
  std::memcpy(pch, name.data(), n);
  pch[n] = 0;
  return static_cast<LONG>(n);
}

// ---------------------------------------------------------------------------------------------
// Window words and style.

namespace {

// Whether byte offset `index` names one of `count` 4-byte window words (or pointers); sets
// PMERR_PARAMETER_OUT_OF_RANGE when it does not.
bool whole_slot_locked(LONG index, std::size_t count) {
  // With 2 slots, offsets 0 and 4 pass, while 6 is not a multiple of 4 and 8 is past the end.
  // Callers pick out the reserved indexes they support before asking.
  if (index >= 0 && index % 4 == 0 && static_cast<std::size_t>(index / 4) < count) return true;
  set_error_locked(PMERR_PARAMETER_OUT_OF_RANGE);
  return false;
}

}  // namespace

ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index) {
  std::lock_guard lock(g().m);
  Window* w = find_or_fail_locked(hwnd);
  if (!w) return 0;
  switch (index) {
    case QWL_STYLE:
      return w->style;
    case QWS_ID:
      return w->id;
    case QWL_HMQ:
      return w->thread ? w->thread->hmq : 0;
    default:
      break;
  }
  if (!whole_slot_locked(index, w->words.size())) return 0;
  return w->words[index / 4];
}

BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
  // A full mask replaces every bit, so this shares the style, id and slot handling of
  // WinSetWindowBits.
  return WinSetWindowBits(hwnd, index, ul, ~0UL);
}

USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index) {
  // Must come before the lock: WinQueryWindowULong takes the same mutex, which is not recursive.
  if (index == QWS_ID) return static_cast<USHORT>(WinQueryWindowULong(hwnd, QWS_ID));
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  if (!w || index < 0 || static_cast<std::size_t>(index / 4) >= w->words.size()) return 0;
  ULONG word = w->words[index / 4];
  // Offsets 0 and 2 within a slot name its low and high halves. For a slot holding 0x12345678,
  // offset 0 gives 0x5678 and offset 2 gives 0x1234.
  return static_cast<USHORT>(index % 4 >= 2 ? (word >> 16) & 0xFFFF : word & 0xFFFF);
}

BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
  std::lock_guard lock(g().m);
  Window* w = find_or_fail_locked(hwnd);
  if (!w) return FALSE;
  if (index == QWS_ID) {
    w->id = us;
    return TRUE;
  }
  if (index < 0 || static_cast<std::size_t>(index / 4) >= w->words.size()) {
    set_error_locked(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  ULONG& word = w->words[index / 4];
  // The other half is kept: writing 0xABCD at offset 2 of 0x12345678 gives 0xABCD5678.
  word = index % 4 >= 2 ? ((word & 0xFFFFUL) | (static_cast<ULONG>(us) << 16))
                        : ((word & ~0xFFFFUL) | us);
  // Both views of the slot must agree, so a pointer read afterwards gives the new 32-bit value,
  // not the pointer stored earlier.
  w->ptrs[index / 4] = reinterpret_cast<void*>(static_cast<std::uintptr_t>(word));
  return TRUE;
}

BOOL APIENTRY WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask) {
  std::lock_guard lock(g().m);
  Window* w = find_live_or_fail_locked(hwnd);
  if (!w) return FALSE;
  if (index == QWL_STYLE) {
    // Bits outside the mask survive: style 0x33 with mask 0x0F and data 0x05 becomes 0x35.
    w->style = (w->style & ~flMask) | (flData & flMask);
    // Keeps the style to 32 bits where ULONG is wider.
    w->style &= 0xFFFFFFFFUL;
    invalidate_locked(w, false);
    return TRUE;
  }
  if (index == QWS_ID) {
    w->id = static_cast<USHORT>((w->id & ~flMask) | (flData & flMask));
    return TRUE;
  }
  if (!whole_slot_locked(index, w->words.size())) return FALSE;
  ULONG& word = w->words[index / 4];
  word = ((word & ~flMask) | (flData & flMask)) & 0xFFFFFFFFUL;
  w->ptrs[index / 4] = reinterpret_cast<void*>(static_cast<std::uintptr_t>(word));
  return TRUE;
}

PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index) {
  std::lock_guard lock(g().m);
  Window* w = find_or_fail_locked(hwnd);
  if (!w) return nullptr;
  if (index == QWP_PFNWP) return reinterpret_cast<PVOID>(w->proc);
  if (!whole_slot_locked(index, w->ptrs.size())) return nullptr;
  return w->ptrs[index / 4];
}

BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
  std::lock_guard lock(g().m);
  Window* w = find_live_or_fail_locked(hwnd);
  if (!w) return FALSE;
  if (index == QWP_PFNWP) {
    if (!p) return FALSE;
    w->proc = reinterpret_cast<PFNWP>(p);
    return TRUE;
  }
  if (!whole_slot_locked(index, w->ptrs.size())) return FALSE;
  // `ptrs` takes the whole pointer, which a 4-byte word cannot hold in a 64-bit process; `words`
  // mirrors its low 32 bits. For 0x7F0012345678 the word reads 0x12345678.
  w->ptrs[index / 4] = p;
  w->words[index / 4] = static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(p) & 0xFFFFFFFFu);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Trees.

HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id) {
  std::lock_guard lock(g().m);
  Window* p = find_or_fail_locked(hwndParent);
  if (!p) return 0;
  // Looks at direct children, topmost first, so of two with the same id the upper one is found.
  for (HWND c : p->children) {
    Window* w = find_locked(c);
    if (w && !w->destroying && w->id == static_cast<USHORT>(id)) return c;
  }
  return 0;
}

HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd) {
  std::lock_guard lock(g().m);
  Window* w = find_or_fail_locked(hwnd);
  if (!w) return 0;
  // Steps through the parent's z-order, +1 going down. Among A, B, C, a step of +1 from B gives C,
  // and -1 from A falls off the list and gives 0.
  auto sibling = [&](int step) -> HWND {
    Window* p = find_locked(w->parent);
    if (!p) return 0;
    auto& kids = p->children;
    auto it = std::find(kids.begin(), kids.end(), hwnd);
    if (it == kids.end()) return 0;
    auto pos = (it - kids.begin()) + step;
    return (pos < 0 || pos >= static_cast<long>(kids.size())) ? 0 : kids[pos];
  };
  switch (cmd) {
    case QW_PARENT:
      return w->parent;
    case QW_OWNER:
      return w->owner;
    case QW_TOP:
      return w->children.empty() ? 0 : w->children.front();
    case QW_BOTTOM:
      return w->children.empty() ? 0 : w->children.back();
    case QW_NEXT:
      return sibling(1);
    case QW_PREV:
      return sibling(-1);
    case QW_FRAMEOWNER:
      return w->owner;
    case QW_NEXTTOP:
    case QW_PREVTOP: {
      // Starts from the top-level window containing `hwnd`, so a control inside a frame can be
      // used to step between frames.
      HWND top = top_level_locked(hwnd);
      Window* t = find_locked(top);
      if (!t) return 0;
      Window* p = find_locked(t->parent);
      if (!p) return 0;
      auto& kids = p->children;
      auto it = std::find(kids.begin(), kids.end(), top);
      if (it == kids.end()) return 0;
      auto pos = (it - kids.begin()) + (cmd == QW_NEXTTOP ? 1 : -1);
      return (pos < 0 || pos >= static_cast<long>(kids.size())) ? 0 : kids[pos];
    }
    default:
      set_error_locked(PMERR_PARAMETER_OUT_OF_RANGE);
      return 0;
  }
}

BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  if (!w || !w->thread || (hwndNewOwner && !find_locked(hwndNewOwner))) {
    set_error_locked(PMERR_INVALID_HWND);
    return FALSE;
  }
  w->owner = hwndNewOwner;
  return TRUE;
}

BOOL APIENTRY WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL) {
  std::lock_guard lock(g().m);
  Window* w = find_locked(hwnd);
  Window* np = find_locked(hwndNewParent);
  // Moving a window below itself or one of its descendants would close a loop in the parent links,
  // and walks up the tree such as is_ancestor_locked might then not end.
  if (!w || !np || !w->thread || np->destroying || is_ancestor_locked(hwnd, hwndNewParent)) {
    set_error_locked(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (w->parent == hwndNewParent) return TRUE;
  // Uses the old parent link, so it has to come before the assignment below.
  remove_child_locked(w->parent, hwnd);
  w->parent = hwndNewParent;
  insert_child_locked(np, hwnd, HWND_TOP);
  invalidate_locked(w, true);
  notify_changed_locked();
  return TRUE;
}

BOOL APIENTRY WinIsChild(HWND hwnd, HWND hwndParent) {
  std::lock_guard lock(g().m);
  return (hwnd != hwndParent && is_ancestor_locked(hwndParent, hwnd)) ? TRUE : FALSE;
}

HENUM APIENTRY WinBeginEnumWindows(HWND hwnd) {
  std::lock_guard lock(g().m);
  Window* w = find_or_fail_locked(hwnd);
  if (!w) return 0;
  HENUM h = g().next_enum++;
  // A snapshot: windows made or reordered during the enumeration do not disturb it. It stays in
  // the map until WinEndEnumWindows.
  g().enums[h] = w->children;
  return h;
}

HWND APIENTRY WinGetNextWindow(HENUM henum) {
  std::lock_guard lock(g().m);
  auto it = g().enums.find(henum);
  if (it == g().enums.end()) return 0;
  auto& list = it->second;
  while (!list.empty()) {
    HWND next = list.front();
    list.erase(list.begin());
    Window* w = find_locked(next);
    // Handles in the snapshot may have died since; they are skipped, so 0 means the end of the
    // list or an unknown enumeration.
    if (w && !w->destroying) return next;
  }
  return 0;
}

BOOL APIENTRY WinEndEnumWindows(HENUM henum) {
  std::lock_guard lock(g().m);
  return g().enums.erase(henum) ? TRUE : FALSE;
}

HWND APIENTRY WinQueryDesktopWindow(HAB, HDC) { return HWND_DESKTOP; }
HWND APIENTRY WinQueryObjectWindow(HWND) { return HWND_OBJECT; }

// ---------------------------------------------------------------------------------------------
// Text.

BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText) {
  std::string text = pszText ? pszText : "";
  {
    std::lock_guard lock(g().m);
    Window* w = find_live_or_fail_locked(hwnd);
    if (!w) return FALSE;
    w->text = text;
    invalidate_locked(w, false);
  }
  // Points into the local copy, which outlives the send because WinSendMsg returns after the
  // procedure has finished. The mutex is free by now, so the procedure may call back.
  WNDPARAMS wp{WPM_TEXT, static_cast<ULONG>(text.size()), text.data(), 0, nullptr, 0, nullptr};
  WinSendMsg(hwnd, WM_SETWINDOWPARAMS, &wp, nullptr);
  return TRUE;
}

LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
  if (!pchBuffer || cchBufferMax <= 0) return 0;
  // Emptied first, so a procedure that writes nothing leaves an empty string.
  pchBuffer[0] = 0;
  if (!WinIsWindow(0, hwnd)) {
    set_error(PMERR_INVALID_HWND);
    return 0;
  }
  WNDPARAMS wp{WPM_TEXT, static_cast<ULONG>(cchBufferMax), pchBuffer, 0, nullptr, 0, nullptr};
  WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, &wp, nullptr);
  // Leaves room for the terminator whatever count came back. If the procedure left cchText at the
  // buffer size of 10, the zero goes into byte 9, and strlen then finds where the text really
  // ends.
  LONG n = static_cast<LONG>(std::min<ULONG>(wp.cchText, static_cast<ULONG>(cchBufferMax - 1)));
  pchBuffer[n] = 0;
  return static_cast<LONG>(std::strlen(pchBuffer));
}

LONG APIENTRY WinQueryWindowTextLength(HWND hwnd) {
  if (!WinIsWindow(0, hwnd)) return 0;
  WNDPARAMS wp{WPM_CCHTEXT, 0, nullptr, 0, nullptr, 0, nullptr};
  WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, &wp, nullptr);
  return static_cast<LONG>(wp.cchText);
}

BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinSetWindowText(item, pszText) : FALSE;
}

ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  if (!item) {
    // A missing item leaves an empty string instead of the buffer's earlier contents.
    if (pchBuffer && cchBufferMax > 0) pchBuffer[0] = 0;
    return 0;
  }
  return static_cast<ULONG>(WinQueryWindowText(item, cchBufferMax, pchBuffer));
}

MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinSendMsg(item, msg, mp1, mp2) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Presentation parameters.

BOOL APIENTRY WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam) {
  {
    std::lock_guard lock(g().m);
    Window* w = find_locked(hwnd);
    // A null pointer is accepted with a count of 0 and stores an empty value. That value counts as
    // present, so it ends the search up the owner chain.
    if (!w || !w->thread || (cbParam && !pbParam)) {
      set_error_locked(PMERR_INVALID_HWND);
      return FALSE;
    }
    const auto* b = static_cast<const BYTE*>(pbParam);
    put_presparam_locked(w, id, std::vector<BYTE>(b, b + cbParam));
    invalidate_locked(w, true);
  }
  WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), nullptr);
  return TRUE;
}

namespace {

// Presentation parameters a window does not have come from its owner, as in PM, not from its
// parent: controls packed into the toolkit's pale-grey boxes are owned by the frame (entry
// fields by nobody), so the boxes' own colours do not reach their texts.
HWND inherits_from(const Window* w) { return w->owner; }
// Owner chains are set by programs and may loop; no real chain is this deep.
constexpr int kMaxInheritDepth = 64;

}  // namespace

ULONG APIENTRY WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf,
                                 PVOID pbBuf, ULONG fs) {
  std::lock_guard lock(g().m);
  Window* w = find_or_fail_locked(hwnd);
  if (!w) return 0;
  int depth = 0;
  for (Window* cur = w; cur && depth < kMaxInheritDepth;
       cur = find_locked(inherits_from(cur)), ++depth) {
    // Both ids are tried on one window before its owner is looked at, so the window's own id2 wins
    // over an id1 set on the owner.
    for (ULONG id : {id1, id2}) {
      if (!id) continue;
      auto it = std::find_if(cur->presparams.begin(), cur->presparams.end(),
                             [&](auto& e) { return e.first == id; });
      if (it == cur->presparams.end()) continue;
      // A value longer than the buffer is cut, and the count returned is that of the bytes that
      // fit.
      ULONG n = std::min<ULONG>(cbBuf, static_cast<ULONG>(it->second.size()));
      if (pbBuf && n) std::memcpy(pbBuf, it->second.data(), n);
      if (pulId) *pulId = id;
      return n;
    }
    if (fs & QPF_NOINHERIT) break;
    if (cur->hwnd == HWND_DESKTOP || cur->hwnd == HWND_OBJECT) break;
  }
  // Lets the caller tell a parameter that was not found from one found with an empty value, since
  // both return 0.
  if (pulId) *pulId = 0;
  return 0;
}

BOOL APIENTRY WinRemovePresParam(HWND hwnd, ULONG id) {
  {
    std::lock_guard lock(g().m);
    Window* w = find_locked(hwnd);
    if (!w) return FALSE;
    auto before = w->presparams.size();
    std::erase_if(w->presparams, [&](auto& e) { return e.first == id; });
    // An unchanged count means the window had no such parameter itself, so there is nothing to
    // repaint or announce.
    if (before == w->presparams.size()) return FALSE;
    invalidate_locked(w, true);
  }
  WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), nullptr);
  return TRUE;
}

namespace pmsfx {

// Like WinQueryPresParam but copies the whole value, whatever its length. `value` is left as it
// was when nothing is found.
bool pm_query_presparam(HWND hwnd, ULONG id, std::vector<BYTE>& value, bool inherit) {
  std::lock_guard lock(g().m);
  int depth = 0;
  for (Window* cur = find_locked(hwnd); cur && depth < kMaxInheritDepth;
       cur = find_locked(inherits_from(cur)), ++depth) {
    auto it = std::find_if(cur->presparams.begin(), cur->presparams.end(),
                           [&](auto& e) { return e.first == id; });
    if (it != cur->presparams.end()) {
      value = it->second;
      return true;
    }
    if (!inherit || cur->hwnd == HWND_DESKTOP || cur->hwnd == HWND_OBJECT) break;
  }
  return false;
}

std::string pm_font_name(HWND hwnd) {
  std::vector<BYTE> v;
  if (!pm_query_presparam(hwnd, PP_FONTNAMESIZE, v, true) || v.empty()) return "9.WarpSans";
  std::string s(v.begin(), v.end());
  // The stored bytes may include the terminator: "9.WarpSans" with its zero is 11 bytes and is cut
  // to 10 characters.
  if (auto z = s.find('\0'); z != std::string::npos) s.resize(z);
  return s;
}

LONG pm_color_index(HWND hwnd, ULONG id, LONG fallback) {
  std::vector<BYTE> v;
  if (!pm_query_presparam(hwnd, id, v, true) || v.size() < 4) return fallback;
  // Signed and exactly 32 bits wide, so four 0xFF bytes give -1 even where LONG is wider.
  std::int32_t value = 0;
  std::memcpy(&value, v.data(), 4);
  return value;
}

}  // namespace pmsfx
