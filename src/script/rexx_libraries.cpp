#include "script/rexx_libraries.h"

#include <strings.h>

#include "script/rexxutil/rexxutil.h"

namespace pmsfx {

std::span<const RexxLibrary> rexx_libraries() {
  static const RexxLibrary libraries[] = {{"RexxUtil", rexxutil_functions()}};
  return libraries;
}

const RexxLibrary* find_rexx_library(const char* name) {
  for (const RexxLibrary& library : rexx_libraries())
    if (strcasecmp(library.name, name) == 0) return &library;
  return nullptr;
}

}  // namespace pmsfx
