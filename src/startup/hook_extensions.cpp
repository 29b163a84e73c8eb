// installer_hook's meeting points with the installation run and the directory chooser.
#include "archive/extraction.h"
#include "startup/page_flow.h"

namespace pmsfx {

void hook_progress() {}

void hook_run_end() {}

void hook_chooser_control(MPARAM, MPARAM) {}

int hook_extract_to_temp(const char* name) { return extract_to_temp(name); }

char* hook_extract_to_memory(const char* name, char* text, std::uint32_t* length) {
  return extract_to_memory(name, text, length);
}

}  // namespace pmsfx
