// The handlers of the script functions, under the names the scripts call.
#pragma once

#include "script/rexx.h"

namespace pmsfx::script {

// Every script function in registration order; the table and the declarations below are
// both made from this one list, so they cannot disagree.
// clang-format off
#define PMSFX_SCRIPT_FUNCTIONS(X) \
  X(bk_box_pack_start) \
  X(bk_box_pack_end) \
  X(bk_box_new) \
  X(bk_groupbox_new) \
  X(bk_window_hide) \
  X(bk_window_show) \
  X(bk_window_destroy) \
  X(bk_window_set_font) \
  X(bk_window_set_color) \
  X(bk_window_new) \
  X(bk_bitmap_new) \
  X(bk_container_new) \
  X(bk_text_new) \
  X(bk_mle_new) \
  X(bk_entryfield_new) \
  X(bk_entryfield_password_new) \
  X(bk_combobox_new) \
  X(bk_button_new) \
  X(bk_spinbutton_new) \
  X(bk_slider_new) \
  X(bk_checkbox_new) \
  X(bk_radiobutton_new) \
  X(bk_listbox_new) \
  X(bk_window_set_pos) \
  X(bk_window_set_usize) \
  X(bk_window_set_pos_size) \
  X(bk_window_set_style) \
  X(bk_window_set_icon) \
  X(bk_window_set_bitmap) \
  X(bk_window_set_text) \
  X(bk_window_enable) \
  X(bk_window_disable) \
  X(bk_checkbox_query) \
  X(bk_checkbox_set) \
  X(bk_screen_width) \
  X(bk_screen_height) \
  X(bk_bitmapfile_new) \
  X(bk_bitmapfile_set_bitmap) \
  X(inst_grabfile) \
  X(inst_viewfile) \
  X(inst_mleview) \
  X(inst_setdircontainer) \
  X(inst_setwindow) \
  X(inst_setbutton) \
  X(inst_setslider) \
  X(inst_start) \
  X(inst_packages) \
  X(inst_updateentry) \
  X(inst_savevar) \
  X(inst_removevar) \
  X(inst_findvar) \
  X(inst_mesg) \
  X(inst_querycheck) \
  X(inst_setdir) \
  X(inst_querytext) \
  X(inst_bitor) \
  X(inst_reboot) \
  X(inst_queryinstalled)
// clang-format on

#define PMSFX_SCRIPT_FUNCTION(name) APIRET APIENTRY name(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING);
PMSFX_SCRIPT_FUNCTIONS(PMSFX_SCRIPT_FUNCTION)
#undef PMSFX_SCRIPT_FUNCTION

}  // namespace pmsfx::script
