// Dialog manager internals shared by dialogs, message boxes and the agent.
#pragma once

#include <vector>

#include "platform/pm/agent/agent.h"
#include "platform/pm/pm.h"

namespace pmsfx::pmdlg {

// Id of a message box's text window.
inline constexpr USHORT kMessageBoxTextId = 0x7F00;

// Open message boxes, oldest first.
std::vector<agent::MessageBoxInfo> open_message_boxes();
void set_message_box_answerer(agent::MessageBoxAnswerer answerer);
void set_dialog_answerer(agent::DialogAnswerer answerer);

// Marks `hwnd` (a frame) as a dialog window driven by `proc`; used by WinLoadDlg and
// message boxes.
void make_dialog(HWND hwnd, PFNWP proc);

}  // namespace pmsfx::pmdlg
