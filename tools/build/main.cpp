// pmsfx-build: makes installers from a product description, and lists, verifies and
// extracts them; packs and unpacks plain ACE archives.
#include <cstdio>
#include <string>

#include "commands.h"
#include "help_text.h"
#include "preview.h"

namespace {

// The option counts at any position, so "build --quiet --help" prints the help and builds nothing.
bool asks_for_help(const pmsfx::build::Args& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace pmsfx::build;
  if (argc < 2) return usage_error("no command given");
  std::string command = argv[1];
  Args args(argv + 2, argv + argc);
  if (command == "--version") {
    std::fputs(builder_version_text().c_str(), stdout);
    return 0;
  }
  // "help COMMAND" is "COMMAND --help".
  if (command == "help" && !args.empty()) {
    // Words after the command name are dropped here; "help" alone skips this and gets the overall
    // help below.
    command = args[0];
    args = {"--help"};
  }
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(overall_help().c_str(), stdout);
    return 0;
  }
  // An empty help text doubles as the test for an unknown command, so a command without help text
  // cannot be run.
  const std::string help = command_help(command);
  if (help.empty()) return usage_error("unknown command \"" + command + "\"");
  if (asks_for_help(args)) {
    std::fputs(help.c_str(), stdout);
    return 0;
  }
  if (command == "build") return cmd_build(args);
  if (command == "list") return cmd_list(args);
  if (command == "verify") return cmd_verify(args);
  if (command == "extract") return cmd_extract(args);
  if (command == "ace") return cmd_ace(args);
  if (command == "preview") return cmd_preview(args);
  // Names that command_help knows but no test above matched end here; a new command needs its own
  // line before this one.
  return cmd_unace(args);
}
