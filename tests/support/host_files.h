// Host files and folders as the tests see them: whole files read and written, the source
// and build folders the test run names, and shell quoting for command lines.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace pmsfx::test {

// The whole file; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes bytes as the whole file, making its folders first.
inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// One shell word holding s as it is.
inline std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The build folder (its bin/ holds the programs) and the source folder of this test run.
inline std::filesystem::path binary_dir() {
  const char* dir = std::getenv("PMSFX_BINARY_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}
inline std::filesystem::path source_dir() {
  const char* dir = std::getenv("PMSFX_SOURCE_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

}  // namespace pmsfx::test
