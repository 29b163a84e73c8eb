// Installer functions for values kept from page to page, messages, window queries and the
// restart.
#include "common/messages.h"
#include "install/restart.h"
#include "payload/variables.h"
#include "platform/pm/pm.h"
#include "script/script_args.h"
#include "script/script_functions.h"

namespace pmsfx::script {
namespace {

// WinQueryWindowText's buffer length for inst_querytext: 253 characters and the terminator.
constexpr LONG kQueryTextBuffer = 254;

}  // namespace

APIRET APIENTRY inst_savevar(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc < 2) return kIncorrectCall;
  var_save(script_text(argv[0]), static_cast<std::uint32_t>(argv[1].strptr ? argv[1].strlength : 0),
           argv[1].strptr ? argv[1].strptr : "");
  set_result_empty(result);
  return 0;
}

APIRET APIENTRY inst_removevar(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc < 1) return kIncorrectCall;
  var_remove(script_text(argv[0]));
  set_result_empty(result);
  return 0;
}

APIRET APIENTRY inst_findvar(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc < 1) return kIncorrectCall;
  const VariableEntry* entry = var_find(script_text(argv[0]));
  if (!entry) {
    set_result_no_value(result);
    return 0;
  }
  // Longer values than the interpreter's buffer go into a block of its own allocator.
  set_result(result, std::string_view(entry->value.data(), entry->length));
  return 0;
}

APIRET APIENTRY inst_mesg(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc < 1) return kIncorrectCall;
  // The text is shown as it stands: a "%" in it is not a format.
  info_box("%s", script_text(argv[0]).c_str());
  set_result_empty(result);
  return 0;
}

APIRET APIENTRY inst_querycheck(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc < 1) return kIncorrectCall;
  const HWND window = static_cast<HWND>(script_number(argv[0]));
  if (!WinIsWindow(0, window)) {
    set_result(result, "-1");
    return 0;
  }
  set_result(result, WinSendMsg(window, BM_QUERYCHECK, nullptr, nullptr) ? "1" : "0");
  return 0;
}

APIRET APIENTRY inst_querytext(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc != 1) return kIncorrectCall;
  char text[kQueryTextBuffer] = {};
  const LONG n =
      WinQueryWindowText(static_cast<HWND>(script_number(argv[0])), kQueryTextBuffer, text);
  set_result(result, std::string_view(text, n > 0 ? static_cast<std::size_t>(n) : 0));
  return 0;
}

APIRET APIENTRY inst_reboot(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING result) {
  restart_system();
  set_result_empty(result);
  return 0;
}

}  // namespace pmsfx::script
