/*
 * Works out what an uninstall would remove, as data only. For each file the section logged,
 * plan_uninstall looks for a payload entry that payload_entry_writes places on the file's path; a
 * file without one goes to not_in_payload and is not removed. That match compares upper-cased
 * component lists, so each path is split before it is judged. Folders and desktop objects are
 * turned round so that later or deeper ones come first, while files and configuration changes keep
 * the log's order.
 */
#include "uninstall/uninstall_plan.h"

#include <algorithm>
#include <cctype>

namespace pmsfx {
namespace {

// Upper case, "\" between components, "." and empty components left out.
std::vector<std::string> components(std::string_view path) {
  // "c:\os2\.\a.dll" gives "C:", "OS2", "A.DLL", but "c:a.dll" stays the single component
  // "C:A.DLL". Callers that need the drive apart from such a name have to cut it off first. A ".."
  // is kept like a name.
  std::vector<std::string> parts;
  std::string part;
  auto add = [&] {
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
  };
  for (char c : path) {
    if (c == '\\' || c == '/') {
      add();
    } else {
      part += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  // The last component has no separator behind it.
  add();
  return parts;
}

bool has_drive(std::string_view name) { return name.size() >= 2 && name[1] == ':'; }

bool ends_with(const std::vector<std::string>& whole, const std::vector<std::string>& tail) {
  // An empty tail is refused, or an entry with nothing after "USERDIR" would match every path.
  // Whole components are compared, so "A.TXT" does not match a path ending in "BA.TXT".
  return !tail.empty() && tail.size() <= whole.size() &&
         std::equal(tail.rbegin(), tail.rend(), whole.rbegin());
}

std::size_t depth(std::string_view path) { return components(path).size(); }

}  // namespace

bool payload_entry_writes(std::string_view entry_name, std::string_view destination,
                          std::string_view path, bool destination_known) {
  const std::vector<std::string> target = components(path);
  if (!has_drive(path) || target.empty()) return false;
  std::vector<std::string> expected;
  if (std::size_t user = entry_name.rfind("USERDIR"); user != std::string_view::npos) {
    // 7 is the length of "USERDIR". "USERDIR\APP\A.INI" leaves "APP", "A.INI", which matches
    // "C:\HOME\APP\A.INI".
    return ends_with(target, components(entry_name.substr(user + 7)));
  }
  if (has_drive(entry_name)) {
    const bool rooted = entry_name.size() > 2 && (entry_name[2] == '\\' || entry_name[2] == '/');
    std::vector<std::string> rest = components(entry_name.substr(2));
    // "C:A.TXT" matches "C:\X\A.TXT" but not "D:\X\A.TXT".
    if (!rooted)
      return target.front() == components(entry_name.substr(0, 2)).front() &&
             ends_with(target, rest);
    expected = components(entry_name.substr(0, 2));
    expected.insert(expected.end(), rest.begin(), rest.end());
  } else if (!entry_name.empty() && (entry_name[0] == '\\' || entry_name[0] == '/')) {
    // A name from the root takes only the drive of the destination: "\OS2\A.DLL" with "D:\APP" is
    // expected at "D:\OS2\A.DLL".
    expected = components(destination.substr(0, 2));
    std::vector<std::string> rest = components(entry_name);
    expected.insert(expected.end(), rest.begin(), rest.end());
  } else {
    std::vector<std::string> rest = components(entry_name);
    if (!destination_known) return ends_with(target, rest);
    expected = components(destination);
    expected.insert(expected.end(), rest.begin(), rest.end());
  }
  return expected == target;
}

UninstallPlan plan_uninstall(const InstalledSection& section,
                             const std::vector<PayloadEntry>& payload, bool payload_version_matches,
                             std::string_view config_sys) {
  UninstallPlan plan;
  for (const InstalledFile& file : section.files) {
    const PayloadEntry* entry = nullptr;
    for (const PayloadEntry& candidate : payload) {
      if (payload_entry_writes(candidate.name, section.destination, file.path,
                               section.destination_logged)) {
        entry = &candidate;
        break;
      }
    }
    if (!entry) {
      plan.not_in_payload.push_back(file.path);
      continue;
    }
    FileRemoval removal{file.path};
    if (file.has_crc) {
      // The logged CRC goes before the payload's, even when the versions match.
      removal = {file.path, true, file.crc, file.size};
    } else if (payload_version_matches) {
      removal = {file.path, true, entry->crc, entry->size};
    }
    // A file written twice (by two packages) is removed once; its last line tells.
    auto same = std::find_if(plan.files.begin(), plan.files.end(), [&](const FileRemoval& f) {
      return same_os2_path(f.path, file.path);
    });
    if (same != plan.files.end())
      *same = removal;
    else
      plan.files.push_back(removal);
  }

  for (const std::string& folder : section.folders) {
    bool known = false;
    for (const std::string& f : plan.folders) known = known || same_os2_path(f, folder);
    if (!known) plan.folders.push_back(folder);
  }
  // Deepest first; of equal depth, the one created last first.
  std::reverse(plan.folders.begin(), plan.folders.end());
  // The sort has to be stable to keep the reversed order among equal depths. "C:\A\B" (3
  // components) comes before "C:\A" (2), so the parent can be empty by the time it is reached.
  std::stable_sort(plan.folders.begin(), plan.folders.end(),
                   [](const std::string& a, const std::string& b) { return depth(a) > depth(b); });

  for (auto object = section.desktop_objects.rbegin(); object != section.desktop_objects.rend();
       ++object)
    (object->replaced_existing ? plan.replaced_objects : plan.objects).push_back(*object);

  for (const ConfigChange& change : section.config_changes)
    (same_os2_path(change.file, config_sys) ? plan.config_changes : plan.other_file_changes)
        .push_back(change);
  return plan;
}

}  // namespace pmsfx
