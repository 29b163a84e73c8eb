#include "script/rexx_libraries.h"

#include <strings.h>

#include "script/rexxutil/rexxutil.h"

namespace pmsfx {

std::span<const RexxLibrary> rexx_libraries() {
  static const RexxLibrary libraries[] = {{"RexxUtil", rexxutil_functions()}};
  return libraries;
}

const RexxLibrary* find_rexx_library(const char* name) {
  // Regina's RxFuncAdd asks for RexxUtil under the name of its own port of it.
  if (strcasecmp(name, "regutil") == 0) name = "RexxUtil";
  for (const RexxLibrary& library : rexx_libraries())
    if (strcasecmp(library.name, name) == 0) return &library;
  return nullptr;
}

}  // namespace pmsfx
