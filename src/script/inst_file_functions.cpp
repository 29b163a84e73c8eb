// Installer functions that take files out of package 0: into the temporary directory, into
// a page's multi-line edit control, or into the text viewer.
#include "dialogs/text_viewer.h"
#include "install/destination.h"
#include "install/engine_guard.h"
#include "install/installer_engine.h"
#include "platform/cp/cp.h"
#include "script/page_diagnostics.h"
#include "script/script_args.h"
#include "script/script_functions.h"
#include "script/script_host.h"

namespace pmsfx::script {
namespace {

// The transfer buffer of the controls inst_mleview fills; it stays theirs.
BYTE mleview_buffer[kImportChunk];

// After the extraction of name for function on this thread: a name package 0 does not hold
// is told to the packager.
void report_if_missing(const char* function, const std::string& name) {
  if (!last_extraction_found())
    report_page_problem(std::string(function) + ": package 0 holds no file " + name);
}

}  // namespace

APIRET APIENTRY inst_grabfile(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc < 1) return kIncorrectCall;
  const std::string name = script_text(argv[0]);
  guarded_extract_to_temp(name.c_str());
  report_if_missing("inst_grabfile", name);
  set_result_empty(result);
  return 0;
}

APIRET APIENTRY inst_viewfile(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc < 1) return kIncorrectCall;
  // The viewer extracts beside the page flow: pages read themselves through the guard.
  set_page_loader(&guarded_extract_to_memory, &last_extraction_found);
  start_viewer(script_text(argv[0]).c_str());
  set_result_empty(result);
  return 0;
}

APIRET APIENTRY inst_mleview(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc < 2) return kIncorrectCall;
  const std::string name = script_text(argv[0]);
  const HWND mle = static_cast<HWND>(script_number(argv[1]));
  {
    // The temporary directory stays current from the extraction to the deletion.
    EngineHold hold;
    register_destination_handler();
    extract_to_temp(name.c_str());
    report_if_missing("inst_mleview", name);
    if (import_file_into_mle(mle, name.c_str(), mleview_buffer)) DosDelete(name.c_str());
  }
  set_result_empty(result);
  return 0;
}

}  // namespace pmsfx::script
