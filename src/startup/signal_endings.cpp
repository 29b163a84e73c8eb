// What the host's signals mean to the installer. They are taken by the watcher thread of
// host_signals.h, never by a handler, so nothing here runs inside the interpreter or the
// window system's code; this only sets flags, posts messages and, when nothing is going on
// that needs an ending, ends the process.
#include <csignal>

#include "common/messages.h"
#include "install/installer_engine.h"
#include "install/run.h"
#include "platform/cp/host_signals.h"
#include "startup/startup.h"

namespace pmsfx {
namespace {

void on_host_signal(int signal_number) {
  // An interrupt while the run copies files is its "User break": the run fails as the user
  // is told, and the removal question follows.
  if (signal_number == SIGINT && run_extracting()) {
    interrupt_extraction();
    return;
  }
  // Otherwise no question: a run is stopped at the next file and rolled back, and the end of
  // the run ends the program; with no run the program ends here and now.
  if (!stop_run_for_signal(signal_number)) fatal_exit(128 + signal_number);
}

}  // namespace

bool watch_host_signals() { return start_signal_watch(on_host_signal); }

}  // namespace pmsfx
