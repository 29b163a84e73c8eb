// Script functions whose handlers are still to come: each answers an incorrect call (40).
// Remove a line here when its handler is written elsewhere.
#include "script/script_args.h"
#include "script/script_functions.h"

namespace pmsfx::script {

#define PMSFX_PENDING(name) \
  APIRET APIENTRY name(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING) { return kIncorrectCall; }

}  // namespace pmsfx::script
