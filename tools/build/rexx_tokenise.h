// Tokenising a REXX program with Regina without running it, to find its syntax errors
// before a user does.
#pragma once

#include <string>

namespace pmsfx::build {

struct RexxSyntaxError {
  int line = 0;         // line of the program where Regina stopped (0: it did not say)
  std::string code;     // "36", "6.2", ...
  std::string message;  // Regina's text for the error
};

// Tokenises program (named name in Regina's messages) the way the installer's RexxStart
// does, with the "//T" argument that stops after translation. True when it translates;
// false with the error otherwise. Regina writes its messages to stderr, which is redirected
// while it works, so it must not run alongside other threads that write there.
bool rexx_tokenise(const std::string& program, const std::string& name, RexxSyntaxError& error);

}  // namespace pmsfx::build
