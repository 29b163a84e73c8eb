// A boot drive C: of the fuzz targets' own: a fresh folder under the host's temporary
// directory, mapped before the first input and removed at exit, so that nothing a target
// does through the Control Program stand-in can reach any other host path.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/cp/cp.h"

namespace pmsfx::fuzz {

inline std::string& fuzz_drive_folder() {
  static std::string folder;
  return folder;
}

inline void remove_fuzz_drive() {
  std::error_code ignored;
  if (!fuzz_drive_folder().empty()) std::filesystem::remove_all(fuzz_drive_folder(), ignored);
}

// Maps C: to a new temporary folder holding a minimal boot drive. Aborts when that fails:
// a target must never run against the host's own folders.
inline void map_fuzz_drive() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pmsfx-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  fuzz_drive_folder() = pattern;
  std::atexit(remove_fuzz_drive);
  std::string error;
  pmsfx::cp_reset();
  if (!pmsfx::cp_set_boot_drive('C', error) || !pmsfx::cp_map_drive('C', pattern, error) ||
      !pmsfx::cp_populate_boot_drive(error)) {
    std::fprintf(stderr, "fuzz drive: %s\n", error.c_str());
    std::abort();
  }
}

}  // namespace pmsfx::fuzz
