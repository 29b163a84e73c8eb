/*
 * Turns a folder tree into a flat list of archive entries, and checks separately whether the names
 * in such a list can be written on OS/2. The scan recurses depth first, passing down the name
 * prefix and a stack of canonical folder paths that exposes links leading back into their own
 * branch. It stops at the first problem and reports it through error. The name checks work on the
 * strings alone and return an empty string when nothing is wrong.
 */
#include "source_tree.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "payload/record_text.h"

namespace pmsfx::build {

namespace fs = std::filesystem;

namespace {

// A link is refused unless the user asked to follow links; then its target goes in, unless
// it leads nowhere or to a folder it stands in (the tree would never end).
bool link_problem(const fs::path& link, bool follow_links, const std::vector<fs::path>& ancestors,
                  std::string& error) {
  std::error_code ec;
  // The raw target only serves the messages; the canonical call below resets ec and decides
  // whether the link leads anywhere.
  const fs::path target = fs::read_symlink(link, ec);
  if (!follow_links) {
    error = link.string() + ": a symbolic link (to " + target.string() +
            "); copy what it points to into the folder, or build with --follow-symlinks";
    return true;
  }
  const fs::path real = fs::canonical(link, ec);
  if (ec) {
    error = link.string() + ": a symbolic link to " + target.string() + ", which does not exist";
    return true;
  }
  // Both sides are canonical, so plain equality is enough. A link in root/a that points to root is
  // refused, while one to a sibling folder passes and that folder's contents go in again under the
  // link's name.
  if (std::find(ancestors.begin(), ancestors.end(), real) != ancestors.end()) {
    error = link.string() + ": a symbolic link to " + target.string() + ", a folder it stands in";
    return true;
  }
  return false;
}

bool scan_folder(const fs::path& folder, const std::string& prefix, std::vector<TreeEntry>& entries,
                 std::string& error, int depth, bool follow_links,
                 std::vector<fs::path>& ancestors) {
  // The root is depth 0, so folders up to 64 levels below it are read and the next level fails.
  if (depth > 64) {
    error = folder.string() + ": folders nested too deep";
    return false;
  }
  std::error_code ec;
  std::vector<fs::directory_entry> children;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    children.push_back(*it);
  if (ec) {
    error = folder.string() + ": " + ec.message();
    return false;
  }
  // Directory iteration has no defined order; sorting makes the list the same for the same tree.
  std::sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
    return a.path().filename().string() < b.path().filename().string();
  });
  for (const fs::directory_entry& child : children) {
    const std::string leaf = child.path().filename().string();
    if (leaf.find('\\') != std::string::npos) {
      error = child.path().string() +
              ": a backslash in a name, which the archive takes as a folder separator";
      return false;
    }
    TreeEntry e;
    e.name = prefix.empty() ? leaf : prefix + "\\" + leaf;
    e.host = child.path();
    // A link's target status is asked for only after link_problem accepts it, so a refused or
    // dangling link gets its own message.
    fs::file_status link = child.symlink_status(ec);
    fs::file_status target = fs::is_symlink(link) ? fs::file_status{} : child.status(ec);
    if (!ec && fs::is_symlink(link)) {
      if (link_problem(child.path(), follow_links, ancestors, error)) return false;
      target = child.status(ec);
    }
    if (ec) {
      error = child.path().string() + ": " + ec.message();
      return false;
    }
    if (fs::is_symlink(link)) e.link = fs::read_symlink(child.path(), ec);
    if (fs::is_directory(target)) {
      e.directory = true;
      // Added before the recursion, so a folder precedes its contents.
      entries.push_back(e);
      ancestors.push_back(fs::canonical(child.path(), ec));
      const bool ok =
          scan_folder(child.path(), e.name, entries, error, depth + 1, follow_links, ancestors);
      // Popped even on failure; the stack must hold only the folders enclosing the current one, or
      // links to finished siblings would be refused.
      ancestors.pop_back();
      if (!ok) return false;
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

}  // namespace

// Works on ASCII letters only, so the result does not depend on the locale; other bytes stay as
// they are.
std::string fold_name_case(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string printable_name(const std::string& name) {
  std::string out;
  // Unsigned, because bytes from 0x80 up could be negative as plain char and pass for control
  // characters. A tab comes out as \x09.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool scan_tree(const fs::path& root, std::vector<TreeEntry>& entries, std::string& error,
               bool follow_links) {
  entries.clear();
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    error = root.string() + ": not a folder";
    return false;
  }
  // The root starts the stack, so a link back to it is caught too. After a failure entries may
  // hold a partial list.
  std::vector<fs::path> ancestors{fs::canonical(root, ec)};
  return scan_folder(root, "", entries, error, 0, follow_links, ancestors);
}

std::string name_problem(const std::string& raw_name, std::size_t prefix_length) {
  const std::string& name = raw_name;
  const std::string shown = printable_name(raw_name);  // a control character stays visible
  // The 1 is the separator between prefix and name: with a prefix of 10, a name of 248 gives 259
  // and passes, 249 is refused.
  if (prefix_length + 1 + name.size() > kMaxPath)
    return "\"" + shown + "\" makes a path of " + std::to_string(prefix_length + 1 + name.size()) +
           " characters; the installer writes at most " + std::to_string(kMaxPath);
  std::size_t start = 0;
  // The <= gives a trailing backslash one more round: "a\" ends with an empty part and is refused,
  // as is an empty name.
  while (start <= name.size()) {
    std::size_t end = name.find('\\', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..")
      return "\"" + shown + "\" has an empty or relative component";
    if (part.size() > kMaxComponent)
      return "\"" + shown + "\" has a component of " + std::to_string(part.size()) +
             " characters (at most " + std::to_string(kMaxComponent) + ")";
    for (unsigned char c : part) {
      const bool control = c < 0x20 || c == 0x7F;
      // control is tested first because strchr would also match a zero byte, at the string's
      // terminator.
      if (control || std::strchr("<>:\"/|?*", c))
        return "\"" + shown + "\" holds a character OS/2 names cannot hold" +
               (control ? " (a control character, " + control_character_name(c) + ")"
                        : " (" + std::string(1, static_cast<char>(c)) + ")");
    }
    if (part.back() == '.' || part.back() == ' ')
      return "\"" + shown + "\" has a component ending in \"" + std::string(1, part.back()) +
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
    // Keyed on the folded full name, so "Docs\ReadMe" and "docs\README" collide, while equal
    // leaves in different folders do not.
    if (!seen.insert(fold_name_case(e.name)).second)
      return "\"" + printable_name(e.name) +
             "\" differs from another name only in letter case, which OS/2 does not tell apart";
  }
  return {};
}

}  // namespace pmsfx::build
