// What a packager needs to hear when a page goes wrong, one line on stderr each: a page that
// package 0 does not hold, a REXX error on a page (its line counted within the page, not from
// the start of the prelude), a file a page asks for that package 0 does not hold.
#pragma once

#include <cstddef>
#include <string>

#include "script/rexx.h"

namespace pmsfx {

// The page that runs, or ran last; empty before the first.
std::string current_page();
void set_current_page(const char* name);

// True when the last page run failed: its file was missing, or the interpreter reported an
// error (cleared when a page starts).
bool last_page_failed();
void note_page_failed();
void clear_page_failed();

// "pmsfx-stub: PAGE: CAUSE", the one diagnostic line.
void report_page_problem(const std::string& cause);

// The name of the RXSIO exit that takes the interpreter's trace and error output (registered
// once); its line numbers are counted from the page's first line.
const char* page_output_exit_name();
void register_page_output_exit();
// Writes out a source line the exit still holds (after a page has run).
void flush_page_output();

// Whether the page's own text (length bytes, without the prelude) parses; when it does not,
// the interpreter has reported the syntax error with the page's own line numbers.
bool page_parses(const char* name, const char* page, std::size_t length);

// A line of the interpreter's output with every line number counted from the page's first
// line (the prelude's lines before it are not counted); numbers within the prelude stay and
// are called prelude lines. For tests.
std::string page_line_numbers(const std::string& line, int prelude_lines);

}  // namespace pmsfx
