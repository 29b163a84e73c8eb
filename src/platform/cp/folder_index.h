// Names of host folders by their letter-case-folded form, so that looking up a name the
// folder does not hold (every new file) costs no read of the whole folder. A folder's index is
// built by one read of it and kept current by inotify, which reports every entry created,
// removed or renamed in it, by this process or any other, before the call that made the
// change returns; so the answers are those a fresh read of the folder would give.
// Everything here expects the caller to hold state_mutex().
#pragma once

#include <sys/stat.h>

#include <string>

namespace pmsfx::cp {

enum class IndexAnswer {
  unknown,  // no index for this folder (none can be kept): read the folder
  missing,  // no entry matches the name in any letter case
  found,    // spelling holds the match: the exact name when present, else the smallest
};

// Looks name up in the host folder dir, whose status (lstat or stat) is dir_st. An index is
// used only while dir still is the folder it was built for (same device and inode).
IndexAnswer indexed_lookup(const std::string& dir, const struct stat& dir_st,
                           const std::string& name, std::string& spelling);

// Builds the index of dir (status dir_st) where none exists yet; reads the folder once.
// False when no index can be kept for it (no inotify, too many folders watched, unreadable).
bool build_folder_index(const std::string& dir, const struct stat& dir_st);

}  // namespace pmsfx::cp
