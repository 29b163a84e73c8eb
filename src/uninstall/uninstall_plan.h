// What an uninstall of one section removes, worked out before anything is touched: only the
// files that the section names and that the payload holds, the folders the run created
// (deepest first), the desktop objects it created (last first) and its CONFIG.SYS changes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "uninstall/installed_sections.h"

namespace pmsfx {

// A file entry of the payload's product packages: its name as stored and what it holds.
struct PayloadEntry {
  std::string name;
  std::uint32_t crc = 0;  // CRC-32 (the common one) of its bytes
  std::uint64_t size = 0;
};

// Whether the payload entry name, installed into destination, is written to path. Names
// with "USERDIR" went below a folder the log does not record, so for them the path has to
// end in the rest of the name; a name with a drive and no backslash (below that drive's
// current folder then) likewise. Case and "/" against "\" do not matter; "." components are
// left out. Without destination_known (an old-format section, whose destination is only
// the folder its files share, which a forged line can move up) a name relative to the
// destination also matches a path that ends in it.
bool payload_entry_writes(std::string_view entry_name, std::string_view destination,
                          std::string_view path, bool destination_known = true);

struct FileRemoval {
  std::string path;
  // What the file held when it was installed: the section's <FileCRC>, or for a section
  // without one the payload's entry when the payload is of the section's version. Without
  // it the file is asked about.
  bool known = false;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
};

struct UninstallPlan {
  std::vector<FileRemoval> files;                // in log order, each path once
  std::vector<std::string> not_in_payload;       // named by the section, not held by the payload
  std::vector<std::string> folders;              // deepest first, each once
  std::vector<DesktopObject> objects;            // to remove, last created first
  std::vector<DesktopObject> replaced_objects;   // they replaced an existing one: they stay
  std::vector<ConfigChange> config_changes;      // those of config_sys, in log order
  std::vector<ConfigChange> other_file_changes;  // naming another file: not undone
};

// The plan for section. payload_version_matches: the payload is the section's version, so
// its entries tell what a file without a <FileCRC> held. config_sys is the boot drive's
// CONFIG.SYS, the only file an installation edits.
UninstallPlan plan_uninstall(const InstalledSection& section,
                             const std::vector<PayloadEntry>& payload, bool payload_version_matches,
                             std::string_view config_sys);

}  // namespace pmsfx
