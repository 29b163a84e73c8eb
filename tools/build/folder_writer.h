// Writes decoded archive entries below a host folder (extract and unace): names with "\"
// become paths, nothing lands outside the folder, and files get their DOS time stamps.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "archive_walk.h"

namespace pmsfx::build {

// The host path of an archive name below root. False with the reason for names that
// would leave it (absolute, drive letters, "..") or that are empty.
bool host_path_for(const std::filesystem::path& root, const std::string& name,
                   std::filesystem::path& out, std::string& error);

// Unix time of a DOS date and time (local time).
long long unix_time_from_dos(std::uint32_t dos_time);

class FolderWriter {
 public:
  explicit FolderWriter(std::filesystem::path root) : root_(std::move(root)) {}
  ~FolderWriter();
  // Creates a directory entry, or the parents of a file entry and the file itself.
  bool begin(const WalkEntry& entry);
  bool write(const std::uint8_t* data, std::size_t n);
  // Closes the file and sets its time stamp (and read-only attribute).
  bool end(const WalkEntry& entry);
  const std::string& error() const { return error_; }
  std::uint32_t files() const { return files_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path current_;
  std::FILE* file_ = nullptr;
  std::string error_;
  std::uint32_t files_ = 0;
};

}  // namespace pmsfx::build
