#include "install/selection.h"

#include <cstdlib>

namespace pmsfx {

int package_selected[kMaxPackages] = {};
int any_package_selected = 0;

bool package_record_applies(int number) {
  return number >= 1 && number < kMaxPackages && package_selected[number] == 1;
}

int record_package_number(const char* field) {
  // atoi's rule, without its undefined behaviour on overflow.
  long value = std::strtol(field, nullptr, 10);
  if (value > 1000000 || value < -1000000) return 0;
  return static_cast<int>(value);
}

}  // namespace pmsfx
