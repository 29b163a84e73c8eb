// Which packages the user chose to install (Installation::package_selected): the test that
// header list records apply.
#pragma once

#include "common/installation.h"

namespace pmsfx {

// True when number names an installable package (1 to 19) that is selected. Header list
// records use this test; a number outside 1 to 19 (-1 included) never applies.
bool package_record_applies(int number);

// The package number at the start of a header list record, converted like atoi: leading
// blanks, an optional sign, digits up to the first other character; no digits give 0.
int record_package_number(const char* field);

}  // namespace pmsfx
