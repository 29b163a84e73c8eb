// Checking an installed section against the drives: its files (with the CRC and size the log
// recorded, or the payload's when the log has none), its folders, its desktop objects and
// the CONFIG.SYS lines it added.
#pragma once

#include <string>
#include <vector>

#include "uninstall/installed_sections.h"
#include "uninstall/payload_files.h"

namespace pmsfx {

enum class DifferenceKind {
  missing_file,
  changed_file,  // its size or CRC is not the one installed
  missing_folder,
  missing_object,
  missing_config_line,
};

struct Difference {
  DifferenceKind kind;
  std::string path;  // the file, folder or CONFIG.SYS; the object id (or title) of an object
  std::string text;  // the CONFIG.SYS line; the object's title
};

// "missing file: PATH", "changed file: PATH", "missing folder: PATH", "missing desktop
// object: ID (TITLE)", "missing CONFIG.SYS line: PATH: TEXT".
std::string difference_text(const Difference& difference);

// The files of the section, each path once (its last "<FileInst>" line counts).
std::vector<InstalledFile> section_files(const InstalledSection& section);

// What differs, in the order files, folders, desktop objects, CONFIG.SYS lines. payload
// (may be null: the payload holds another version) gives the CRC and size of files whose
// log lines have none; a file neither gives is checked for being there only.
std::vector<Difference> verify_section(const InstalledSection& section,
                                       const std::vector<PackagedFile>* payload);

}  // namespace pmsfx
