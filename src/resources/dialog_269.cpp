/*
 * Builds the template of the file replacement question in code and hands it to the program's
 * resource table. The template is put together afresh on each call, with a row of four buttons
 * from one helper followed by the message text. Registration has to come before the dialog is
 * loaded by its id.
 */
#include "resources/dialog_269.h"

namespace pmsfx {

DialogTemplate confirm_dialog_template() {
  DialogTemplate dialog;
  dialog.id = 269;
  dialog.title = "Installer";
  dialog.x = 182;
  dialog.y = 151;
  dialog.cx = 178;
  dialog.cy = 62;
  // Code page 850 is the program's only code page here: texts are single-byte as given.
  dialog.style = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER;
  dialog.frame_flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;

  const char* bold = "9.WarpSans Bold";
  // The buttons differ only in id, text, x and extra style. Presentation Manager measures y
  // upwards from the bottom, so y = 5 puts the row at the lower edge.
  auto button = [&](USHORT id, const char* text, SHORT x, ULONG extra) {
    DialogItemTemplate item;
    item.class_name = WC_BUTTON;
    item.text = text;
    item.id = id;
    item.x = x;
    item.y = 5;
    item.cx = 38;
    item.cy = 12;
    item.style = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | extra;
    item.font = bold;
    return item;
  };
  // On screen: Yes, No, All, Cancel. All is 268 and Cancel 267.
  dialog.items.push_back(button(265, "Yes", 5, BS_DEFAULT | WS_GROUP));
  dialog.items.push_back(button(266, "No", 49, 0));
  dialog.items.push_back(button(268, "All", 92, 0));
  dialog.items.push_back(button(267, "Cancel", 134, 0));

  // The text starts at y = 21, above the button tops at 5 + 12 = 17. No text is set here, and its
  // WS_GROUP ends the group begun by Yes.
  DialogItemTemplate text;
  text.class_name = WC_STATIC;
  text.id = 270;
  text.x = 8;
  text.y = 21;
  text.cx = 161;
  text.cy = 35;
  text.style = WS_VISIBLE | WS_GROUP | SS_TEXT | DT_WORDBREAK | DT_LEFT | DT_TOP;
  text.font = "9.WarpSans";
  dialog.items.push_back(text);
  return dialog;
}

void register_confirm_dialog() { pm_register_dialog_template(confirm_dialog_template()); }

}  // namespace pmsfx
