// Dialog 305: "Packages to Install", the package selection dialog.
#pragma once

#include "platform/pm/dialogs/resources.h"

namespace pmsfx {

DialogTemplate package_dialog_template();
// Registers it in the program's resource table (again is harmless).
void register_package_dialog();

}  // namespace pmsfx
