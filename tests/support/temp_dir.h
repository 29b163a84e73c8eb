// A scratch folder of a test's own, removed with everything in it afterwards.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace pmsfx::test {

class TempDir {
 public:
  // Below TMPDIR (or /tmp), not temp_directory_path(): tests set TMP to the installer's
  // temporary directory, an OS/2 path. An open folder (mode 0777) lets a test run the
  // installer as another user.
  explicit TempDir(const std::string& prefix = "pmsfx-test", bool open = false) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    path_ = mkdtemp(pattern.data());
    if (open) std::filesystem::permissions(path_, std::filesystem::perms::all);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& s) const { return path_ / s; }

 private:
  std::filesystem::path path_;
};

}  // namespace pmsfx::test
