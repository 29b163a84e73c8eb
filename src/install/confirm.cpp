// The overwrite question: dialog 269 over the install window.
#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "common/install_state.h"
#include "install/destination.h"
#include "install/run_state.h"
#include "payload/payload_reader.h"
#include "platform/pm/pm.h"
#include "resources/dialog_269.h"

namespace pmsfx {
namespace {

constexpr std::size_t kPromptCapacity = 1024;
// The formatted question; written before the dialog opens and read by its procedure on the
// same thread.
thread_local char prompt_text[kPromptCapacity];

void enable_guarded_child(BOOL enable) {
  WinEnableWindow(install_window_control(kInstallWindowGuardedChild), enable);
}

MRESULT EXPENTRY confirm_dialog_proc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: {
      WinSetWindowText(dialog, payload_header.installer_title.c_str());
      enable_guarded_child(FALSE);
      WinSetDlgItemText(dialog, kConfirmTextId, prompt_text);
      SWP position;
      if (WinQueryWindowPos(current_installation().install_window, &position))
        WinSetWindowPos(dialog, HWND_TOP, position.x + 30, position.y + 30, 0, 0,
                        SWP_MOVE | SWP_ZORDER);
      return (MRESULT)FALSE;  // the dialog manager keeps the focus on the default button
    }
    case WM_COMMAND:
      enable_guarded_child(TRUE);
      switch (SHORT1FROMMP(mp1)) {
        case kConfirmYesId:
          WinDismissDlg(dialog, kConfirmYes);
          break;
        case kConfirmAllId:
          WinDismissDlg(dialog, kConfirmAll);
          break;
        case kConfirmNoId:
          WinDismissDlg(dialog, kConfirmNo);
          break;
        case kConfirmCancelId:
          current_installation().abort_reason = 2;
          current_installation().state = 2;
          WinDismissDlg(dialog, kConfirmCancel);
          break;
        default:
          // Escape and Close give other commands; the question stays until it is answered.
          break;
      }
      return (MRESULT)0;
  }
  return WinDefDlgProc(dialog, msg, mp1, mp2);
}

}  // namespace

namespace {

// Dialog 269 with prompt_text.
int show_prompt() {
  static std::once_flag registered;
  std::call_once(registered, register_confirm_dialog);
  ULONG answer = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, confirm_dialog_proc, NULLHANDLE,
                           kConfirmDialogId, nullptr);
  if (answer > kConfirmCancel) {
    // The question could not be shown: replace nothing and stop, as Cancel would.
    current_installation().abort_reason = 2;
    current_installation().state = 2;
    return kConfirmCancel;
  }
  return static_cast<int>(answer);
}

}  // namespace

int ask_confirm(const char* format, ...) {
  if (strcasecmp(payload_header.ask_overwrite.c_str(), "no") == 0) return kConfirmAll;
  va_list args;
  va_start(args, format);
  std::vsnprintf(prompt_text, kPromptCapacity, format, args);
  va_end(args);
  return show_prompt();
}

int ask_confirm_always(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(prompt_text, kPromptCapacity, format, args);
  va_end(args);
  return show_prompt();
}

}  // namespace pmsfx
