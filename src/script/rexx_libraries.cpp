#include "script/rexx_libraries.h"

#include <strings.h>

namespace pmsfx {

// No library is offered yet; RexxUtil's table joins here.
std::span<const RexxLibrary> rexx_libraries() { return {}; }

const RexxLibrary* find_rexx_library(const char* name) {
  for (const RexxLibrary& library : rexx_libraries())
    if (strcasecmp(library.name, name) == 0) return &library;
  return nullptr;
}

}  // namespace pmsfx
