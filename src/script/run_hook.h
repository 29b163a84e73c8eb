// The installer hook's share for the directory chooser, the installation run and page
// changes while a run is in progress.
#pragma once

#include "platform/pm/pm.h"

namespace pmsfx {

// WM_CONTROL (chooser notifications), WM_USER (progress) and WM_USER + 1 (end of the run,
// then next_page). Other messages are left alone. The hook still answers -1 afterwards.
void installer_notification(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2);

// For a page button bound to page: true when the page may run now. While a run is in
// progress no page runs; a button leading to "exit" (any case) then cancels the run, which
// ends with the removal question and exit code 1.
bool page_change_allowed(const char* page);

// Previews: when skipped, inst_start starts no installation run; the page it names runs
// once the page that called it has returned, as it would after a completed run.
void set_runs_skipped(bool skipped);
bool runs_skipped();

// Takes page out of package 0 into the temporary directory (holding the extraction engine),
// runs it as a page script and deletes the file again.
void run_page_from_temp(const char* page);

}  // namespace pmsfx
