#include "startup/host_setup.h"

namespace pmsfx {

int list_objects(std::FILE* out) {
  (void)out;
  std::fprintf(stderr, "pmsfx-stub: --list-objects: no Workplace Shell store in this build\n");
  return 1;
}

}  // namespace pmsfx
