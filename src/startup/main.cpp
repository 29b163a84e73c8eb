// pmsfx-stub: a finished installer is this program with a payload appended.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/messages.h"
#include "platform/cp/cp.h"
#include "startup/host_options.h"
#include "startup/host_setup.h"
#include "startup/startup.h"
#include "startup/version_text.h"

int main(int argc, char** argv) {
  pmsfx::watch_host_signals();
  std::string error;
  if (!pmsfx::parse_host_options(argc, argv, std::getenv("DISPLAY"), pmsfx::host_options, error)) {
    std::fprintf(stderr, "pmsfx-stub: %s\n", error.c_str());
    return pmsfx::kUsageExitCode;
  }
  if (pmsfx::host_options.help) {
    std::fputs(pmsfx::host_usage(argc > 0 ? argv[0] : nullptr).c_str(), stdout);
    return 0;
  }
  if (pmsfx::host_options.version) {
    std::fputs(pmsfx::stub_version_text().c_str(), stdout);
    return 0;
  }
  if (!pmsfx::set_up_host(pmsfx::host_options, error)) {
    std::fprintf(stderr, "pmsfx-stub: %s\n", error.c_str());
    return pmsfx::kUsageExitCode;
  }
  if (pmsfx::host_options.list_objects) return pmsfx::list_objects(stdout);
  // The end of the message loop ends the process like every other way out of the installer.
  pmsfx::fatal_exit(pmsfx::installer_main(argc > 0 ? argv[0] : nullptr));
}
