// A host folder's whole tree as a map, for tests that compare what a program left behind.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/host_files.h"

namespace pmsfx::test {

// Every entry below folder (symbolic links not followed) with its kind and content, keyed by
// its path relative to folder; entries in skip (and below them) are left out.
inline std::map<std::string, std::string> snapshot(
    const std::filesystem::path& folder, const std::vector<std::filesystem::path>& skip = {}) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::path& path = it->path();
    bool skipped = false;
    for (const fs::path& s : skip) skipped = skipped || path == s;
    if (skipped) {
      it.disable_recursion_pending();
      continue;
    }
    std::string key = fs::relative(path, folder).string();
    if (it->is_symlink())
      entries[key] = "link:" + fs::read_symlink(path).string();
    else if (it->is_directory())
      entries[key] = "dir";
    else
      entries[key] = "file:" + read_file(path);
  }
  return entries;
}

}  // namespace pmsfx::test
