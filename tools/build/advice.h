// What the builder's messages suggest doing about a refused description.
#pragma once

#include <toml++/toml.h>

#include <string>

namespace pmsfx::build {

// For a TOML error on line (1-based) of text: when that line holds a double-quoted string
// with a backslash (read as an escape, "C:\APPS" failing on \A), the advice to write it in
// single quotes, with the line so written; else empty. Starts with "; ".
std::string escape_advice(const std::string& text, std::size_t line);

// The first text value in root that holds a control character because an escape of a
// double-quoted string made one ("C:\new" is C, colon, line end, "ew"): the reason with the
// line and the single-quoted way to write it. Empty when there is none.
std::string control_escape_problem(const toml::table& root, const std::string& text);

// Why a header text may not hold "-" or "~" and what to write instead: text with each of
// them made a blank. Starts with " (".
std::string separator_advice(const std::string& text);

}  // namespace pmsfx::build
