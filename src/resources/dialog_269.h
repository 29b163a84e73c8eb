// Dialog 269: the Yes / No / All / Cancel question that the installer asks before it
// replaces an existing file.
#pragma once

#include "platform/pm/dialogs/resources.h"

namespace pmsfx {

// The template as the program carries it.
DialogTemplate confirm_dialog_template();
// Registers it in the program's resource table (again is harmless).
void register_confirm_dialog();

}  // namespace pmsfx
