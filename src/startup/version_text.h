// The installer's --version text: its own version and build type, and the versions of the
// REXX interpreter and the drawing library it runs with.
#pragma once

#include <string>

namespace pmsfx {

// "pmsfx-stub 0.1 (Release build)\nRegina 3.6, Cairo 1.16.0\n", the library versions as
// loaded at run time.
std::string stub_version_text();

// The version Regina reports ("REXX-Regina_3.6(MT) 5.00 31 Dec 2011" gives "3.6"), or
// "unknown".
std::string regina_runtime_version();

}  // namespace pmsfx
