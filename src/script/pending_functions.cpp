// Script functions whose handlers are still to come: each answers an incorrect call (40).
// Remove a line here when its handler is written elsewhere.
#include "script/script_args.h"
#include "script/script_functions.h"

namespace pmsfx::script {

#define PMSFX_PENDING(name) \
  APIRET APIENTRY name(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING) { return kIncorrectCall; }

PMSFX_PENDING(inst_grabfile)
PMSFX_PENDING(inst_viewfile)
PMSFX_PENDING(inst_mleview)
PMSFX_PENDING(inst_setdircontainer)
PMSFX_PENDING(inst_setslider)
PMSFX_PENDING(inst_start)
PMSFX_PENDING(inst_packages)
PMSFX_PENDING(inst_updateentry)
PMSFX_PENDING(inst_savevar)
PMSFX_PENDING(inst_removevar)
PMSFX_PENDING(inst_findvar)
PMSFX_PENDING(inst_mesg)
PMSFX_PENDING(inst_querycheck)
PMSFX_PENDING(inst_setdir)
PMSFX_PENDING(inst_querytext)
PMSFX_PENDING(inst_reboot)

}  // namespace pmsfx::script
