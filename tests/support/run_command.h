// Programs run through the shell as a user starts them, with their output captured.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/host_files.h"

namespace pmsfx::test {

struct RunResult {
  int code = -1;  // exit code; -1 when killed (a hang past the time limit)
  std::string out, err;
};

// Appends a blank and arg, quoted for the shell, to a command line. Two appends, not
// " " + quote(arg): GCC 12 at -O3 reports a false -Wrestrict on that temporary.
inline void append_arg(std::string& command, const std::string& arg) {
  command += ' ';
  command += quote(arg);
}

// Runs a shell command line with stdin empty and stdout and stderr captured in files in
// scratch; killed after `seconds` when that is above 0.
inline RunResult run_command(const std::string& command, const std::filesystem::path& scratch,
                             int seconds = 0) {
  const std::filesystem::path out = scratch / ".stdout", err = scratch / ".stderr";
  std::string cmd = seconds > 0 ? "timeout -s KILL " + std::to_string(seconds) + " " : "";
  cmd += command + " >" + quote(out.string()) + " 2>" + quote(err.string()) + " </dev/null";
  int status = std::system(cmd.c_str());
  RunResult r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (seconds > 0 && r.code == 137) r.code = -1;
  r.out = read_file(out);
  r.err = read_file(err);
  return r;
}

}  // namespace pmsfx::test
