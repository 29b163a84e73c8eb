/*
 * Tests page scripts against the REXX interpreter and against the files they name. The names of
 * package 0's files go into a set first; then each REXX page is translated together with the
 * installer's prelude, and the names its literals give are looked up in the set. A syntax error
 * ends the check at once, while missing names are gathered and become warnings or, when strict,
 * one error.
 */
#include "page_check.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>

#include "page_references.h"
#include "rexx_tokenise.h"
#include "script/script_host.h"

namespace pmsfx::build {

namespace {

std::string fold_case(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Leaves the file's content in bytes for the caller to translate. The length test keeps the
// pointer to the last four characters inside the name; content shorter than two bytes never
// matches.
bool is_rexx_page(const TreeEntry& e, std::string& bytes) {
  if (e.directory || e.name.size() < 4 ||
      strcasecmp(e.name.c_str() + e.name.size() - 4, ".cmd") != 0)
    return false;
  std::ifstream in(e.host, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // As OS/2's command processor tells a REXX program from a batch file: "/*" opens it.
  return bytes.compare(0, 2, "/*") == 0;
}

std::string missing_reference(const PageReference& r) {
  return std::string(r.function) + (r.page ? " runs page \"" : " reads file \"") + r.name +
         "\", which package 0 does not hold";
}

}  // namespace

PageCheck check_pages(const std::vector<TreeEntry>& entries, const PayloadHeader& header,
                      bool strict, const std::string& label) {
  PageCheck check;
  // The installer takes a file out of package 0 by its archive name, ignoring case.
  std::set<std::string> files;
  for (const TreeEntry& e : entries)
    if (!e.directory) files.insert(fold_case(e.name));
  const std::string prelude = build_prelude(header.app_name, header.app_version,
                                            header.installer_title, header.default_path);
  const int prelude_lines = static_cast<int>(std::count(prelude.begin(), prelude.end(), '\n'));

  std::vector<std::string> problems;
  for (const TreeEntry& e : entries) {
    std::string bytes;
    if (!is_rexx_page(e, bytes)) continue;
    RexxSyntaxError syntax;
    if (!rexx_tokenise(prelude + bytes, e.name, syntax)) {
      const int line = std::max(1, syntax.line - prelude_lines);
      check.error = label + ": page " + e.name +
                    (syntax.line ? " line " + std::to_string(line) : std::string()) +
                    ": REXX error " + syntax.code + ": " + syntax.message +
                    " (the installer would stop there; mend the page, or build with --no-check)";
      return check;
    }
    for (const PageReference& r : page_references(bytes)) {
      if (r.page && strcasecmp(r.name.c_str(), "exit") == 0) continue;
      if (files.count(fold_case(r.name))) continue;
      problems.push_back(label + ": page " + e.name + " line " + std::to_string(r.line) + ": " +
                         missing_reference(r));
    }
  }
  if (strict && !problems.empty()) {
    check.error = problems.front() + " (an error with --strict";
    // Three problems give the text of the first and "2 more like it".
    if (problems.size() > 1)
      check.error += "; " + std::to_string(problems.size() - 1) + " more like it";
    check.error += ")";
  } else {
    check.warnings = std::move(problems);
  }
  return check;
}

}  // namespace pmsfx::build
