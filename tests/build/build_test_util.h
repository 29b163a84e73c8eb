// Running pmsfx-build from the build's bin/ folder and making product folders for it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace pmsfx::test {

namespace fs = std::filesystem;

struct RunResult {
  int code = -1;
  std::string out, err;
};

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A folder of its own below the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "pmsfx-build-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& s) const { return path_ / s; }

 private:
  fs::path path_;
};

inline fs::path binary_dir() {
  const char* b = std::getenv("PMSFX_BINARY_DIR");
  return b ? fs::path(b) : fs::current_path();
}
inline fs::path source_dir() {
  const char* s = std::getenv("PMSFX_SOURCE_DIR");
  return s ? fs::path(s) : fs::current_path();
}

// Runs pmsfx-build with the arguments (each quoted for the shell).
inline RunResult run_builder(const std::vector<std::string>& args, const fs::path& scratch) {
  std::string cmd = quote((binary_dir() / "bin" / "pmsfx-build").string());
  for (const std::string& a : args) cmd += " " + quote(a);
  const fs::path out = scratch / ".stdout", err = scratch / ".stderr";
  cmd += " >" + quote(out.string()) + " 2>" + quote(err.string()) + " </dev/null";
  int status = std::system(cmd.c_str());
  RunResult r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read_file(out);
  r.err = read_file(err);
  return r;
}

// A stand-in stub: any bytes without the payload markers will do for the builder.
inline fs::path make_stub(const fs::path& dir) {
  fs::path stub = dir / "stub";
  write_file(stub, "#!/bin/sh\nexit 0\n");
  return stub;
}

}  // namespace pmsfx::test
