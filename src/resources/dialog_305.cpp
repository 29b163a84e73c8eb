/*
 * Describes the package selection dialog in code, a multiple-selection list on the left and a
 * column of buttons on the right, and registers it in the resource table. Items are pushed in tab
 * order, which differs from their order on screen.
 */
#include "resources/dialog_305.h"

namespace pmsfx {

DialogTemplate package_dialog_template() {
  DialogTemplate dialog;
  dialog.id = 305;
  dialog.title = "Packages to Install";
  dialog.x = 15;
  dialog.y = 137;
  dialog.cx = 301;
  dialog.cy = 135;
  dialog.style = WS_VISIBLE | FS_DLGBORDER;
  dialog.frame_flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;

  const char* font = "9.WarpSans";
  DialogItemTemplate list;
  list.class_name = WC_LISTBOX;
  list.id = 306;
  list.x = 9;
  list.y = 10;
  list.cx = 224;
  list.cy = 118;
  // LS_NOADJUSTPOS keeps the list at the given size instead of fitting it to whole rows.
  list.style = WS_VISIBLE | LS_MULTIPLESEL | LS_NOADJUSTPOS;
  list.font = font;
  dialog.items.push_back(list);

  // No default button: Enter in the list selects nothing by accident.
  auto button = [&](USHORT id, const char* text, SHORT y) {
    DialogItemTemplate item;
    item.class_name = WC_BUTTON;
    item.text = text;
    item.id = id;
    item.x = 239;
    item.y = y;
    item.cx = 53;
    item.cy = 12;
    item.style = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    item.font = font;
    return item;
  };
  // Template (and tab) order: list, OK, Select All, Deselect All, Cancel.
  dialog.items.push_back(button(313, "OK", 113));
  // Since y grows upwards, the column reads OK (113), Cancel (96), Select All (77), Deselect All
  // (59) from the top.
  dialog.items.push_back(button(308, "Select All", 77));
  dialog.items.push_back(button(309, "Deselect All", 59));
  dialog.items.push_back(button(314, "Cancel", 96));
  return dialog;
}

void register_package_dialog() { pm_register_dialog_template(package_dialog_template()); }

}  // namespace pmsfx
