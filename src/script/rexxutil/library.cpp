// The RexxUtil table, and SysLoadFuncs/SysDropFuncs, which register and drop all of it.
#include "script/rexxutil/rexxutil.h"
#include "script/rexxutil/rexxutil_args.h"
#include "script/rexxutil/rexxutil_functions.h"

namespace pmsfx {
namespace {

#define PMSFX_REXXUTIL_ENTRY(name, upper_name) {upper_name, &rexxutil::name},
constexpr RexxLibraryFunction kFunctions[] = {PMSFX_REXXUTIL_FUNCTIONS(PMSFX_REXXUTIL_ENTRY)};
#undef PMSFX_REXXUTIL_ENTRY

}  // namespace

std::span<const RexxLibraryFunction> rexxutil_functions() { return kFunctions; }

namespace rexxutil {

// SysLoadFuncs() -> '': registers every function (those already there stay as they are).
PMSFX_REXXUTIL_HANDLER(SysLoadFuncs) {
  (void)argv;
  if (argc != 0) return kIncorrectCall;
  for (const RexxLibraryFunction& f : kFunctions) RexxRegisterFunctionExe(f.name, f.handler);
  set_result_empty(result);
  return 0;
}

// SysDropFuncs() -> '': drops every function of the library, SysLoadFuncs included.
PMSFX_REXXUTIL_HANDLER(SysDropFuncs) {
  (void)argv;
  if (argc != 0) return kIncorrectCall;
  for (const RexxLibraryFunction& f : kFunctions) RexxDeregisterFunction(f.name);
  set_result_empty(result);
  return 0;
}

}  // namespace rexxutil
}  // namespace pmsfx
