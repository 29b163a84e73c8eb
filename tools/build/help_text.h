// The builder's --help texts (one overall, one per subcommand) and its --version text.
#pragma once

#include <string>

namespace pmsfx::build {

// The overview: every subcommand in one line, the common options and the exit codes.
const std::string& overall_help();

// The help of one subcommand ("build", "list", ...), or empty for an unknown name.
std::string command_help(const std::string& command);

// "pmsfx-build 0.1 (Release build)", the library versions the stub was built with, and the
// stub the build command takes when no --stub is given.
std::string builder_version_text();

}  // namespace pmsfx::build
