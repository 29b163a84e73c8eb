// setup --uninstall [PATH]: removes the last installed section of this installer's product
// (its exact name, any version) as the boot drive's install log records it, after a Yes to
// "Do you wish to remove %s %s from %s?", with a progress window; then appends the log's
// uninstall section. Runs instead of the page flow.
#pragma once

#include <string>

#include "platform/pm/pm.h"

namespace pmsfx {

// Exit codes: 0 removed (or the user answered No: nothing was changed), 1 not installed
// (there), or not everything could be removed, 4 several destinations and no PATH.
int run_uninstall_flow(HAB anchor, const std::string& path);

}  // namespace pmsfx
