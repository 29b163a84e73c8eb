// The names a page script gives as literal strings to the installer functions that take a
// page or a file of package 0, found without running the script.
#pragma once

#include <string>
#include <vector>

namespace pmsfx::build {

struct PageReference {
  std::string function;  // as the installer names it: "inst_setbutton", ...
  std::string name;      // the literal's value
  int line = 0;          // line of the page where the call stands
  bool page = false;     // a page to run (inst_setbutton, inst_start); else a file to read
};

// Every call of inst_setbutton (its second argument), inst_start, inst_grabfile,
// inst_viewfile and inst_mleview (their first) in REXX source whose argument is a single
// string literal, as a CALL instruction or a function call. Comments, strings and
// continuation lines are read as REXX reads them; arguments built from expressions are
// skipped, since only a run can tell their value.
std::vector<PageReference> page_references(const std::string& source);

}  // namespace pmsfx::build
