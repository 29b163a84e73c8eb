/*
 * Builds the version report at run time, cutting Regina's number out of the longer text the
 * interpreter returns and asking Cairo directly.
 */
#include "startup/version_text.h"

#include <cairo.h>

#include <cstring>

#include "pmsfx_build_info.h"
#include "script/rexx.h"

namespace pmsfx {

std::string regina_runtime_version() {
  RXSTRING text{};
  ReginaVersion(&text);
  if (text.strptr == nullptr) return "unknown";
  std::string full(text.strptr, text.strlength);
  // Regina allocated this buffer, so its own function releases it, once full holds a copy.
  RexxFreeMemory(text.strptr);
  const std::string tag = "Regina_";
  std::size_t at = full.find(tag);
  if (at == std::string::npos) return full.empty() ? "unknown" : full;
  at += tag.size();
  // In "Regina_3.6(MT)" the scan stops at "(", leaving "3.6".
  std::size_t end = full.find_first_not_of("0123456789.", at);
  std::string number = full.substr(at, end == std::string::npos ? std::string::npos : end - at);
  return number.empty() ? "unknown" : number;
}

std::string stub_version_text() {
  return std::string("pmsfx-stub ") + PMSFX_VERSION + " (" + PMSFX_BUILD_TYPE + " build)\nRegina " +
         regina_runtime_version() + ", Cairo " + cairo_version_string() + "\n";
}

}  // namespace pmsfx
