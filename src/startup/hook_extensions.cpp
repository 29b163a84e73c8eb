// installer_hook's meeting points with the installation run and the directory chooser.
#include "install/engine_guard.h"
#include "script/run_hook.h"
#include "startup/page_flow.h"

namespace pmsfx {

void hook_notification(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
  installer_notification(window, msg, mp1, mp2);
}

bool hook_page_change_allowed(const char* page) { return page_change_allowed(page); }

// One extraction at a time: a page change waits while the run holds the engine.
int hook_extract_to_temp(const char* name) { return guarded_extract_to_temp(name); }

char* hook_extract_to_memory(const char* name, char* text, std::uint32_t* length) {
  return guarded_extract_to_memory(name, text, length);
}

}  // namespace pmsfx
