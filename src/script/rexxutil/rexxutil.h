// RexxUtil for pages: OS/2's utility function library, over the emulated drives, the profiles
// on the boot drive and the Workplace Shell store. Pages load it as on OS/2:
//   call RxFuncAdd 'SysLoadFuncs', 'RexxUtil', 'SysLoadFuncs'
//   call SysLoadFuncs
#pragma once

#include <span>

#include "script/rexx_libraries.h"

namespace pmsfx {

// Every RexxUtil function, upper-case names, SysLoadFuncs first.
std::span<const RexxLibraryFunction> rexxutil_functions();

}  // namespace pmsfx
