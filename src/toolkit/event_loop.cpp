// The message loop, top-level windows and their client procedure, and the split-bar class.
#include "toolkit/event_loop.h"

#include "resources/toolkit_pictures.h"
#include "toolkit/box.h"

namespace pmsfx {
namespace {

// Toolkit-wide state, used only on the toolkit's thread.
HAB toolkit_anchor = NULLHANDLE;
HMQ toolkit_queue = NULLHANDLE;
BkHook toolkit_hook = nullptr;

// Releases the Box records of the client: those of its direct children, every box nested
// below them, the client's own, and any left by box windows destroyed on their own.
void release_client_records(HWND client) {
  HENUM children = WinBeginEnumWindows(client);
  for (HWND child; (child = WinGetNextWindow(children)) != NULLHANDLE;) {
    if (box_from_window(child) != nullptr) box_release_tree(child);
  }
  WinEndEnumWindows(children);
  box_release_tree(client);
  box_release_orphans();
}

}  // namespace

HWND bk_window_new(HWND parent, PCSZ title, ULONG frame_flags) {
  Box* box = box_create(BOXVERT, 0);
  if (box == nullptr) return NULLHANDLE;
  ULONG flags = frame_flags;
  HWND client = NULLHANDLE;
  HWND frame =
      WinCreateStdWindow(parent, 0, &flags, kClientClass, title, 0, NULLHANDLE, 0, &client);
  if (frame == NULLHANDLE || client == NULLHANDLE) {
    box_free(box);
    return frame;
  }
  box_attach(client, box);
  return frame;
}

HAB bk_anchor() { return toolkit_anchor; }
HMQ bk_queue() { return toolkit_queue; }
BkHook bk_hook() { return toolkit_hook; }
void bk_set_hook(BkHook hook) { toolkit_hook = hook; }

void bk_init(ULONG create_queue) {
  if (create_queue != 0) {
    toolkit_anchor = WinInitialize(0);
    toolkit_queue = WinCreateMsgQueue(toolkit_anchor, 0);
  }
  WinRegisterClass(toolkit_anchor, kClientClass, client_window_proc, CS_SIZEREDRAW,
                   kToolkitWindowWords);
  WinRegisterClass(toolkit_anchor, kSplitBarClass, split_bar_window_proc, 0, kToolkitWindowWords);
  // The icons and the bitmap the toolkit operations load by id.
  register_toolkit_pictures();
}

void bk_main_loop(HAB anchor, BkHook hook) {
  toolkit_hook = hook;
  HAB hab = anchor != NULLHANDLE ? anchor : toolkit_anchor;
  QMSG msg;
  while (WinGetMsg(hab, &msg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &msg);
  if (anchor == NULLHANDLE) {
    if (toolkit_queue != NULLHANDLE) WinDestroyMsgQueue(toolkit_queue);
    if (toolkit_anchor != NULLHANDLE) WinTerminate(toolkit_anchor);
    toolkit_queue = NULLHANDLE;
    toolkit_anchor = NULLHANDLE;
  }
}

MRESULT EXPENTRY client_window_proc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
  BkHook hook = toolkit_hook;
  std::int32_t result = kHookNotHandled;
  if (hook != nullptr) result = hook(window, msg, mp1, mp2);

  switch (msg) {
    case WM_SIZE:
      bk_layout(window, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
      break;
    case WM_PAINT: {
      // Nothing to draw: the boxes and controls over the client paint themselves.
      HPS hps = WinBeginPaint(window, NULLHANDLE, nullptr);
      WinEndPaint(hps);
      break;
    }
    case WM_DESTROY:
      release_client_records(window);
      break;
    case WM_USER:
      if (mp1 != nullptr) reinterpret_cast<BkUserRoutine>(mp1)(mp2);
      break;
    default:
      break;
  }

  if (hook != nullptr && result != kHookNotHandled) return MRFROMLONG(result);
  return WinDefWindowProc(window, msg, mp1, mp2);
}

MRESULT EXPENTRY split_bar_window_proc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    RECTL area;
    HPS hps = WinBeginPaint(window, NULLHANDLE, &area);
    WinFillRect(hps, &area, CLR_PALEGRAY);
    WinEndPaint(hps);
    return MRFROMLONG(0);
  }
  return WinDefWindowProc(window, msg, mp1, mp2);
}

}  // namespace pmsfx
