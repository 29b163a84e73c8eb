// Host files and folders as the tests see them: whole files read and written, the host file
// of an OS/2 path on a drive folder, the source and build folders the test run names, and
// shell quoting for command lines.
#pragma once

#include <strings.h>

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

// The host file of an OS/2 path such as C:\APPS\SAMPLE\SAMPLE.INI on the folder that holds
// its drive, names matched without regard to case as the drives match them; spelled as
// given from the first part that does not exist.
inline std::filesystem::path host_path(const std::filesystem::path& drive_folder,
                                       const std::string& os2_path) {
  std::filesystem::path p = drive_folder;
  const std::string rest = os2_path.size() > 3 ? os2_path.substr(3) : std::string();
  for (std::size_t start = 0; !rest.empty() && start <= rest.size();) {
    const std::size_t end = rest.find('\\', start);
    const std::string part =
        rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::filesystem::path next = p / part;
    std::error_code ec;
    if (!std::filesystem::exists(next, ec) && std::filesystem::is_directory(p, ec)) {
      for (const auto& e : std::filesystem::directory_iterator(p, ec))
        if (strcasecmp(e.path().filename().c_str(), part.c_str()) == 0) next = e.path();
    }
    p = next;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return p;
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
