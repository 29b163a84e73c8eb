// Function libraries a page may load with RxFuncAdd. Pages never load a library of the host:
// RxFuncAdd, RxFuncQuery and RxFuncDrop look a library name up here (without regard to case),
// and only the functions of these libraries can be registered.
#pragma once

#include <span>

#include "script/rexx.h"

namespace pmsfx {

struct RexxLibraryFunction {
  const char* name;  // upper case, as the interpreter registers it
  RexxFunctionHandler* handler;
};

struct RexxLibrary {
  const char* name;  // the library's name as pages give it, e.g. "RexxUtil"
  std::span<const RexxLibraryFunction> functions;
};

// The libraries the installer offers its pages.
std::span<const RexxLibrary> rexx_libraries();

// The library named name (any case), or null. "regutil", the name under which Regina asks
// for RexxUtil, finds RexxUtil.
const RexxLibrary* find_rexx_library(const char* name);

}  // namespace pmsfx
