// Installer functions that prepare and start the installation run.
#include <cstdio>

#include "dialogs/dir_chooser.h"
#include "dialogs/package_dialog.h"
#include "install/engine_guard.h"
#include "install/run.h"
#include "install/run_state.h"
#include "payload/record_text.h"
#include "payload/variables.h"
#include "script/run_hook.h"
#include "script/script_args.h"
#include "script/script_functions.h"
#include "script/script_host.h"

namespace pmsfx::script {

// Reads the window handle as a number from the script's first argument; without one it returns
// before the shared run state changes.
APIRET APIENTRY inst_setslider(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc < 1) return kIncorrectCall;
  current_installation().progress_slider = static_cast<HWND>(script_number(argv[0]));
  set_result_empty(result);
  return 0;
}

APIRET APIENTRY inst_start(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc < 1) return kIncorrectCall;
  if (runs_skipped()) {
    // A name longer than next_page is cut to fit and still ends in a null.
    std::snprintf(current_installation().next_page, sizeof current_installation().next_page, "%s",
                  script_text(argv[0]).c_str());
    // Posted after next_page is filled, so the name is in place whenever the window gets to the
    // message. The target is the handle inst_setwindow stored.
    WinPostMsg(current_installation().install_window, kSkippedRunMessage, nullptr, nullptr);
    set_result_empty(result);
    return 0;
  }
  // From here on another thread extracts too: pages read themselves through the guard.
  set_page_loader(&guarded_extract_to_memory);
  start_installation(current_installation(), script_text(argv[0]).c_str());
  set_result_empty(result);
  return 0;
}

APIRET APIENTRY inst_packages(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING result) {
  choose_packages();
  set_result_empty(result);
  return 0;
}

// Passes three window handles on in argument order; further arguments are ignored.
APIRET APIENTRY inst_setdircontainer(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc < 3) return kIncorrectCall;
  chooser_set_up(static_cast<HWND>(script_number(argv[0])),
                 static_cast<HWND>(script_number(argv[1])),
                 static_cast<HWND>(script_number(argv[2])));
  set_result_empty(result);
  return 0;
}

APIRET APIENTRY inst_updateentry(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc < 1) return kIncorrectCall;
  // The paths go into log lines, CONFIG.SYS lines and setup strings: one line each.
  const std::string path = script_text(argv[0]);
  // Checked before anything is stored, so a rejected path leaves both user_path and install_path
  // as they were.
  if (!fits_one_record(path)) return kIncorrectCall;
  set_path(current_installation().user_path, path);
  // Copies what user_path now holds, so this must follow the line that sets it.
  set_path(current_installation().install_path, current_installation().user_path);
  set_result_empty(result);
  return 0;
}

// Unlike inst_updateentry, this changes user_path alone and leaves install_path as it was. It
// takes exactly one argument and returns no value, where the others return an empty string.
APIRET APIENTRY inst_setdir(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc != 1) return kIncorrectCall;
  const std::string path = script_text(argv[0]);
  if (!fits_one_record(path)) return kIncorrectCall;
  set_path(current_installation().user_path, path);
  set_result_no_value(result);
  return 0;
}

}  // namespace pmsfx::script
