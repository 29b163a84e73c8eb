// Finding the install window's status line and guarded button wherever the page packed them.
#include <deque>

#include "install/run_state.h"

namespace pmsfx {

HWND install_window_control(ULONG id) {
  const HWND frame = current_installation().install_window;
  if (frame == NULLHANDLE) return NULLHANDLE;
  if (HWND direct = WinWindowFromID(frame, id)) return direct;
  // Breadth first below the client: the nearest control with the id wins.
  std::deque<HWND> pending;
  if (HWND client = WinWindowFromID(frame, FID_CLIENT)) pending.push_back(client);
  while (!pending.empty()) {
    HWND parent = pending.front();
    pending.pop_front();
    HENUM children = WinBeginEnumWindows(parent);
    for (HWND child; (child = WinGetNextWindow(children)) != NULLHANDLE;) {
      if (WinQueryWindowUShort(child, QWS_ID) == static_cast<USHORT>(id)) {
        WinEndEnumWindows(children);
        return child;
      }
      pending.push_back(child);
    }
    WinEndEnumWindows(children);
  }
  return NULLHANDLE;
}

}  // namespace pmsfx
