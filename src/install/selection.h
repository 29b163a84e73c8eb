// Which packages the user chose to install. Filled on the main thread by the package
// selection (before a run starts); read by the run and by the end-of-run steps.
#pragma once

#include "payload/payload_format.h"

namespace pmsfx {

// Index = package index; 1 means install this package. Package 0 is never installed.
extern int package_selected[kMaxPackages];
// 1 when the last confirmed choice selected at least one package, 0 otherwise.
extern int any_package_selected;

// True when number names an installable package (1 to 19) that is selected. Header list
// records use this test; a number outside 1 to 19 (-1 included) never applies.
bool package_record_applies(int number);

// The package number at the start of a header list record, converted like atoi: leading
// blanks, an optional sign, digits up to the first other character; no digits give 0.
int record_package_number(const char* field);

}  // namespace pmsfx
