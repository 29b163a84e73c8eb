// Checks of package 0's page scripts before an installer is written: each REXX page must
// translate, and the pages and files its literals name must be in package 0.
#pragma once

#include <string>
#include <vector>

#include "payload/payload_reader.h"
#include "source_tree.h"

namespace pmsfx::build {

struct PageCheck {
  std::vector<std::string> warnings;  // one line each
  std::string error;                  // the first thing that fails the build; empty if none
};

// Checks every file of package 0 (entries, as scanned) whose name ends in ".cmd" and whose
// first bytes open a REXX comment. Each is translated by the REXX interpreter behind the
// prelude the installer puts in front of it for this header (line numbers are the page's
// own); a syntax error is an error. A page named by inst_setbutton or inst_start (other
// than "exit") or a file named by inst_grabfile, inst_viewfile or inst_mleview that
// package 0 does not hold is a warning, an error when strict. label names package 0 in
// the messages.
PageCheck check_pages(const std::vector<TreeEntry>& entries, const PayloadHeader& header,
                      bool strict, const std::string& label);

}  // namespace pmsfx::build
