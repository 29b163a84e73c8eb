// The folders whose trees become package archives, and the names the installer can write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pmsfx::build {

struct TreeEntry {
  std::string name;  // archive name, "\" between components
  std::filesystem::path host;
  bool directory = false;
  std::uint64_t size = 0;
  std::filesystem::path link;  // where a symbolic link that was followed to it points; else empty
};

// Longest path the installer builds (260 characters with the terminator).
inline constexpr std::size_t kMaxPath = 259;
// Longest name of one component.
inline constexpr std::size_t kMaxComponent = 255;

// Every folder and file below root, folders before their contents, names in byte order.
// False with the reason for anything that cannot go in (unreadable folders, special files,
// symbolic links unless follow_links, links that lead nowhere or into their own folder).
// A followed link goes in as what it points to.
bool scan_tree(const std::filesystem::path& root, std::vector<TreeEntry>& entries,
               std::string& error, bool follow_links = false);

// Why the installer could not write an entry of this name below a folder of prefix_length
// characters (the install path, or the temporary directory for package 0); empty when it
// can. Refused: characters OS/2 names cannot hold (< > : " / \ | ? * and control
// characters), components ending in "." or a blank, components longer than 255 characters,
// paths longer than 259 characters.
std::string name_problem(const std::string& name, std::size_t prefix_length);

// name with control characters shown as \xNN, so that a message about it stays one line.
std::string printable_name(const std::string& name);

// name with a-z as A-Z: names equal in this form are one file on OS/2.
std::string fold_name_case(std::string name);

// The first problem among entries: a bad name, or two names that differ only in letter
// case (OS/2 file systems do not tell them apart). Empty when there is none.
std::string tree_problem(const std::vector<TreeEntry>& entries, std::size_t prefix_length);

}  // namespace pmsfx::build
