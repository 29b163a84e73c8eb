// The subcommands of pmsfx-build. Each takes its arguments (after the subcommand name),
// reports problems on stderr as one line and returns the exit code.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pmsfx::build {

using Args = std::vector<std::string>;

int cmd_build(const Args& args);
int cmd_list(const Args& args);
int cmd_verify(const Args& args);
int cmd_extract(const Args& args);
int cmd_ace(const Args& args);
int cmd_unace(const Args& args);

// "pmsfx-build: " + text on stderr; returns the exit code for failures (1).
int fail(const std::string& text);
// "pmsfx-build: warning: " + text, or "pmsfx-build: " + text, on stderr; the build goes on.
void warn(const std::string& text);
void note(const std::string& text);
// The warnings of a build and the links it followed, on stderr.
struct BuildSummary;
void report_build_notes(const BuildSummary& summary);
// Usage problems: the message and a pointer to --help; exit code 2.
int usage_error(const std::string& text);

// The folder of the running executable (from /proc/self/exe).
std::string executable_folder();

// The stub build takes without --stub: pmsfx-stub beside the builder (a build tree), else
// the installed one (libexec/pmsfx/ of the same prefix), else the first for the message.
std::filesystem::path default_stub();

}  // namespace pmsfx::build
