// Running pmsfx-build from the build's bin/ folder and making product folders for it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_stub.h"
#include "support/host_files.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace pmsfx::test {

namespace fs = std::filesystem;

// Runs pmsfx-build with the arguments (each quoted for the shell).
inline RunResult run_builder(const std::vector<std::string>& args, const fs::path& scratch) {
  std::string cmd = quote((binary_dir() / "bin" / "pmsfx-build").string());
  for (const std::string& a : args) append_arg(cmd, a);
  return run_command(cmd, scratch);
}

// A stand-in stub: the signature without the payload markers will do for the builder.
inline fs::path make_stub(const fs::path& dir) {
  fs::path stub = dir / "stub";
  write_fake_stub(stub);
  return stub;
}

}  // namespace pmsfx::test
