#include "startup/page_flow.h"

#include <cstring>

#include "common/messages.h"
#include "install/destination.h"
#include "install/installer_engine.h"
#include "install/run.h"
#include "install/run_state.h"
#include "platform/cp/cp.h"
#include "platform/pm/agent/agent.h"
#include "script/page_buttons.h"
#include "script/page_diagnostics.h"
#include "script/script_host.h"
#include "startup/screenshots.h"
#include "toolkit/toolkit.h"

namespace pmsfx {
namespace {

bool any_window_visible() {
  for (HWND top : agent::top_level_windows())
    if (WinIsWindowVisible(top)) return true;
  return false;
}

}  // namespace

int run_page_flow(HAB anchor) {
  bk_init(0);
  register_destination_handler();
  set_page_loader(&hook_extract_to_memory, &last_extraction_found);
  register_script_functions();
  set_screenshot_page(kFirstPage);
  run_page(kFirstPage);
  // A first page that failed and shows nothing leaves nobody a way on or out.
  if (last_page_failed() && !any_window_visible()) {
    report_page_problem("the first page failed and shows no window; the installer ends");
    fatal_exit(1);
  }
  take_screenshots("page");
  bk_main_loop(anchor, installer_hook);
  // A window closed while files are still being copied: the run is cancelled, not cut off.
  settle_run_after_loop(anchor);
  deregister_script_functions();
  return 0;
}

bool change_page(std::uint16_t id) {
  const PageButton* match = nullptr;
  for (const PageButton& button : page_buttons) {
    if (button.id != 0 && button.id == static_cast<std::int32_t>(id)) {
      match = &button;
      break;
    }
  }
  if (match == nullptr) return false;
  // Running the page clears page_buttons, so the name is kept here.
  char page[kPageNameCapacity];
  std::memcpy(page, match->page, sizeof page);
  page[kPageNameCapacity - 1] = '\0';
  if (!hook_page_change_allowed(page)) return true;
  hook_extract_to_temp(page);
  set_screenshot_page(page);
  run_page(page);
  DosDelete(page);
  take_screenshots("page");
  return true;
}

std::int32_t installer_hook(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_COMMAND:
      change_page(SHORT1FROMMP(mp1));
      break;
    case WM_CONTROL:
    case WM_USER:
      hook_notification(window, msg, mp1, mp2);
      break;
    case WM_USER + 1:
    case kSkippedRunMessage:
      hook_notification(window, msg, mp1, mp2);
      set_screenshot_page(current_installation().next_page);
      take_screenshots("page");  // the page after a completed run
      break;
    default:
      break;
  }
  return kHookNotHandled;
}

}  // namespace pmsfx
