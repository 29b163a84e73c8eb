// Dialog manager internals shared by dialogs and message boxes.
#pragma once

#include "platform/pm/dialogs/automation.h"
#include "platform/pm/pm.h"

namespace pmsfx::pmdlg {

// Id of a message box's text window.
inline constexpr USHORT kMessageBoxTextId = 0x7F00;

// Marks `hwnd` (a frame) as a dialog window driven by `proc`; used by WinLoadDlg and
// message boxes.
void make_dialog(HWND hwnd, PFNWP proc);

}  // namespace pmsfx::pmdlg
