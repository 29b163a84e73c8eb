// BOOL, TRUE and FALSE of the Presentation Manager and Workplace Shell stand-ins. They are
// apart from os2_types.h so that cp.h alone does not declare them (other libraries a
// Control Program user includes may have a BOOL of their own).
#pragma once

#include "platform/os2_types.h"

#ifndef PMSFX_BOOL_TYPEDEFED
typedef ULONG BOOL;
#define PMSFX_BOOL_TYPEDEFED
#endif
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
