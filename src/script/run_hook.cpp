#include "script/run_hook.h"

#include <strings.h>

#include <cstring>

#include "dialogs/dir_chooser.h"
#include "install/engine_guard.h"
#include "install/run.h"
#include "install/run_state.h"
#include "platform/cp/cp.h"
#include "script/script_host.h"

namespace pmsfx {
namespace {

bool skip_runs = false;  // set once at start-up, before the first page

void run_next_page() {
  char page[sizeof current_installation().next_page];
  std::memcpy(page, current_installation().next_page, sizeof page);
  run_page_from_temp(page);
}

}  // namespace

void set_runs_skipped(bool skipped) { skip_runs = skipped; }
bool runs_skipped() { return skip_runs; }

void installer_notification(HWND, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CONTROL:
      chooser_control(mp1, mp2);
      break;
    case kProgressMessage:
      on_progress();
      break;
    case kRunEndMessage: {
      if (!run_in_progress()) break;  // only the run's own notification ends it
      finish_run();
      // finish_run returns only after a completed run.
      run_next_page();
      break;
    }
    case kSkippedRunMessage:
      run_next_page();
      break;
    default:
      break;
  }
}

bool page_change_allowed(const char* page) {
  if (!run_in_progress()) return true;
  // The run owns the payload stream, the engine and the current directory; the one way off
  // its page is to end it, which is what a button leading to "exit" does.
  if (strcasecmp(page, "exit") == 0) cancel_run();
  return false;
}

void run_page_from_temp(const char* page) {
  guarded_extract_to_temp(page);
  run_page(page);
  DosDelete(page);
}

}  // namespace pmsfx
