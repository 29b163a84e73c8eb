// The installer functions the page flow itself needs: binding buttons to pages, naming the
// install window, and the OR the prelude builds BK_FCF_MINMAX with.
#include "install/run_state.h"
#include "script/page_buttons.h"
#include "script/script_args.h"
#include "script/script_functions.h"

namespace pmsfx::script {

APIRET APIENTRY inst_setwindow(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc < 1) return kIncorrectCall;
  current_installation().install_window = static_cast<HWND>(script_number(argv[0]));
  set_result_empty(result);
  return 0;
}

APIRET APIENTRY inst_setbutton(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc < 2) return kIncorrectCall;
  bind_page_button(script_signed(argv[0]), script_text(argv[1]).c_str());
  set_result_empty(result);
  return 0;
}

APIRET APIENTRY inst_bitor(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  std::uint32_t bits = 0;
  for (ULONG i = 0; i < argc; ++i) bits |= script_number(argv[i]);
  set_result_unsigned(result, bits);
  return 0;
}

}  // namespace pmsfx::script
