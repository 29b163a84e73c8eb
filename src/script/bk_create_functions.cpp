// Toolkit script functions that make windows: boxes, top-level windows, controls and
// pictures. Each returns the new window's handle as "%lu" (0 when none was made).
#include "script/bk_script_args.h"
#include "script/script_functions.h"
#include "toolkit/toolkit.h"

namespace pmsfx::script {
namespace {

// Slider style and mask that make it a read-only ribbon strip, the form the installation
// run shows its progress in.
constexpr ULONG kProgressSliderStyle = 0x180;

}  // namespace

PMSFX_BK_HANDLER(bk_box_new) {
  if (argc < 2) return kIncorrectCall;
  set_result_window(result, pmsfx::bk_box_new(arg_signed(argv[0]), arg_signed(argv[1])));
  return 0;
}

PMSFX_BK_HANDLER(bk_groupbox_new) {
  if (argc < 3) return kIncorrectCall;
  set_result_window(result, pmsfx::bk_groupbox_new(arg_signed(argv[0]), arg_signed(argv[1]),
                                                   script_text(argv[2]).c_str()));
  return 0;
}

PMSFX_BK_HANDLER(bk_window_new) {
  if (argc < 3) return kIncorrectCall;
  set_result_window(result, pmsfx::bk_window_new(arg_window(argv[0]), script_text(argv[1]).c_str(),
                                                 arg_unsigned(argv[2])));
  return 0;
}

PMSFX_BK_HANDLER(bk_bitmap_new) {
  if (argc < 1) return kIncorrectCall;
  set_result_window(result, pmsfx::bk_bitmap_new(arg_unsigned(argv[0])));
  return 0;
}

PMSFX_BK_HANDLER(bk_container_new) {
  if (argc < 1) return kIncorrectCall;
  set_result_window(result, pmsfx::bk_container_new(arg_unsigned(argv[0])));
  return 0;
}

PMSFX_BK_HANDLER(bk_mle_new) {
  if (argc < 1) return kIncorrectCall;
  set_result_window(result, pmsfx::bk_mle_new(arg_unsigned(argv[0])));
  return 0;
}

PMSFX_BK_HANDLER(bk_slider_new) {
  if (argc < 1) return kIncorrectCall;
  HWND slider = pmsfx::bk_slider_new(arg_unsigned(argv[0]));
  pmsfx::bk_window_set_style(slider, kProgressSliderStyle, kProgressSliderStyle);
  set_result_window(result, slider);
  return 0;
}

// The list box takes no id: it always gets 0.
PMSFX_BK_HANDLER(bk_listbox_new) {
  if (argc < 1) return kIncorrectCall;
  (void)argv;
  set_result_window(result, pmsfx::bk_listbox_new());
  return 0;
}

// Controls made from a text and an id.
#define PMSFX_BK_TEXT_CONTROL(name)                                                              \
  PMSFX_BK_HANDLER(name) {                                                                       \
    if (argc < 2) return kIncorrectCall;                                                         \
    set_result_window(result, pmsfx::name(script_text(argv[0]).c_str(), arg_unsigned(argv[1]))); \
    return 0;                                                                                    \
  }

PMSFX_BK_TEXT_CONTROL(bk_text_new)
PMSFX_BK_TEXT_CONTROL(bk_entryfield_new)
PMSFX_BK_TEXT_CONTROL(bk_entryfield_password_new)
PMSFX_BK_TEXT_CONTROL(bk_combobox_new)
PMSFX_BK_TEXT_CONTROL(bk_button_new)
PMSFX_BK_TEXT_CONTROL(bk_spinbutton_new)
PMSFX_BK_TEXT_CONTROL(bk_checkbox_new)
PMSFX_BK_TEXT_CONTROL(bk_radiobutton_new)

#undef PMSFX_BK_TEXT_CONTROL

// The two bitmap-file functions want their counts exactly.
PMSFX_BK_HANDLER(bk_bitmapfile_new) {
  if (argc != 1) return kIncorrectCall;
  set_result_window(result, pmsfx::bk_bitmapfile_new(arg_unsigned(argv[0])));
  return 0;
}

}  // namespace pmsfx::script
