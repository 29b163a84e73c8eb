// What the dialog manager tells automation (the agent, agent/agent.h) about the boxes and
// dialogs it runs, and how automation answers them. The agent builds on this; the dialog
// manager knows nothing of the agent.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/pm/pm.h"

namespace pmsfx::pmdlg {

// An open message box. `buttons` are the MBID_ ids of its push buttons in order.
struct MessageBoxInfo {
  HWND hwnd = 0;
  std::string title;
  std::string text;
  ULONG style = 0;
  std::vector<USHORT> buttons;
};

// An answerer is consulted on the box's own thread when a message box opens; the id it returns
// is pressed at once, nullopt leaves the box open. While an answerer is registered, headless
// boxes with only an OK button wait for it instead of closing at once.
using MessageBoxAnswerer = std::function<std::optional<ULONG>(const MessageBoxInfo&)>;

// A dialog answerer is consulted on the dialog's own thread when a dialog (not a message box)
// enters its modal loop, with the dialog window and its template id; the push button it
// names is pressed at once, nullopt leaves the dialog to the program.
using DialogAnswerer = std::function<std::optional<USHORT>(HWND dialog, USHORT dialog_id)>;

// Open message boxes, oldest first.
std::vector<MessageBoxInfo> open_message_boxes();
// Null removes the answerer.
void set_message_box_answerer(MessageBoxAnswerer answerer);
void set_dialog_answerer(DialogAnswerer answerer);

}  // namespace pmsfx::pmdlg
