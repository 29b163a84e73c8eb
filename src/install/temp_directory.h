// The temporary directory: where page scripts, texts to view and files a script asks for are
// extracted, so that they never land in the installation target.
#pragma once

#include "payload/variables.h"

namespace pmsfx {

// Makes the temporary directory (kept as Installation::temp_directory, at most 259
// characters) (TMP, else TEMP, else the boot drive's root) the current
// drive and directory. Failures of either change are ignored: files then go to whatever
// directory is current. Values longer than 259 characters are cut there.
void enter_temp_directory();

}  // namespace pmsfx
