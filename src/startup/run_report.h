// Unattended runs (--response) report on stderr: each package of the installation run as it
// is copied (package k of n, files, percent; redrawn in place on a terminal, one line per
// package otherwise) and, as the program ends, one line with the files installed, their
// bytes and the exit code.
#pragma once

namespace pmsfx {

void start_run_report();

}  // namespace pmsfx
