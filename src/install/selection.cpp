#include "install/selection.h"

#include <cstdlib>

namespace pmsfx {

bool package_record_applies(int number) {
  return number >= 1 && number < kMaxPackages &&
         current_installation().package_selected[number] == 1;
}

int record_package_number(const char* field) {
  // atoi's rule, without its undefined behaviour on overflow.
  long value = std::strtol(field, nullptr, 10);
  if (value > 1000000 || value < -1000000) return 0;
  return static_cast<int>(value);
}

}  // namespace pmsfx
