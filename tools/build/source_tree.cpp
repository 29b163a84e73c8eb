#include "source_tree.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace pmsfx::build {

namespace fs = std::filesystem;

namespace {

bool scan_folder(const fs::path& folder, const std::string& prefix, std::vector<TreeEntry>& entries,
                 std::string& error, int depth) {
  if (depth > 64) {
    error = folder.string() + ": folders nested too deep";
    return false;
  }
  std::error_code ec;
  std::vector<fs::directory_entry> children;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) children.push_back(*it);
  if (ec) {
    error = folder.string() + ": " + ec.message();
    return false;
  }
  std::sort(children.begin(), children.end(),
            [](const auto& a, const auto& b) { return a.path().filename().string() < b.path().filename().string(); });
  for (const fs::directory_entry& child : children) {
    const std::string leaf = child.path().filename().string();
    if (leaf.find('\\') != std::string::npos) {
      error = child.path().string() + ": a backslash in a name, which the archive takes as a folder separator";
      return false;
    }
    TreeEntry e;
    e.name = prefix.empty() ? leaf : prefix + "\\" + leaf;
    e.host = child.path();
    fs::file_status link = child.symlink_status(ec);
    fs::file_status target = child.status(ec);
    if (ec) {
      error = child.path().string() + ": " + ec.message();
      return false;
    }
    if (fs::is_directory(target)) {
      if (fs::is_symlink(link)) {
        error = child.path().string() + ": a link to a folder; copy the folder instead";
        return false;
      }
      e.directory = true;
      entries.push_back(e);
      if (!scan_folder(child.path(), e.name, entries, error, depth + 1)) return false;
    } else if (fs::is_regular_file(target)) {
      e.size = fs::file_size(child.path(), ec);
      if (ec) {
        error = child.path().string() + ": " + ec.message();
        return false;
      }
      entries.push_back(e);
    } else {
      error = child.path().string() + ": not a regular file or folder";
      return false;
    }
  }
  return true;
}

std::string fold_case(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

bool scan_tree(const fs::path& root, std::vector<TreeEntry>& entries, std::string& error) {
  entries.clear();
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    error = root.string() + ": not a folder";
    return false;
  }
  return scan_folder(root, "", entries, error, 0);
}

std::string name_problem(const std::string& name, std::size_t prefix_length) {
  if (prefix_length + 1 + name.size() > kMaxPath)
    return "\"" + name + "\" makes a path of " + std::to_string(prefix_length + 1 + name.size()) +
           " characters; the installer writes at most " + std::to_string(kMaxPath);
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('\\', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return "\"" + name + "\" has an empty or relative component";
    if (part.size() > kMaxComponent)
      return "\"" + name + "\" has a component of " + std::to_string(part.size()) + " characters (at most " +
             std::to_string(kMaxComponent) + ")";
    for (unsigned char c : part) {
      if (c < 0x20 || std::strchr("<>:\"/|?*", c))
        return "\"" + name + "\" holds a character OS/2 names cannot hold" +
               (c < 0x20 ? std::string(" (a control character)") : " (" + std::string(1, static_cast<char>(c)) + ")");
    }
    if (part.back() == '.' || part.back() == ' ')
      return "\"" + name + "\" has a component ending in \"" + std::string(1, part.back()) +
             "\", which OS/2 drops from names";
    start = end + 1;
  }
  return {};
}

std::string tree_problem(const std::vector<TreeEntry>& entries, std::size_t prefix_length) {
  std::set<std::string> seen;
  for (const TreeEntry& e : entries) {
    std::string p = name_problem(e.name, prefix_length);
    if (!p.empty()) return p;
    if (!seen.insert(fold_case(e.name)).second)
      return "\"" + e.name + "\" differs from another name only in letter case, which OS/2 does not tell apart";
  }
  return {};
}

}  // namespace pmsfx::build
