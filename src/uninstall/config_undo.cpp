#include "uninstall/config_undo.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

namespace pmsfx {
namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A list line's key: its text up to and including the first "=", blanks left out, as the
// run matched list statements. Empty when the line has no "=".
std::string list_key(std::string_view line) {
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  std::string key;
  for (char c : line.substr(0, eq + 1))
    if (c != ' ') key += c;
  return key;
}

// What a run's list addition leaves: "NAME=FOLDER;" for a new list line, or the old line
// followed by ";" (when it did not end in one), FOLDER and ";". The folder, or nothing when
// the text is not of that form.
std::optional<std::string> new_list_folder(const std::string& line) {
  std::size_t eq = line.find('=');
  if (eq == std::string::npos || line.size() < eq + 3 || line.back() != ';') return std::nullopt;
  std::string folder = line.substr(eq + 1, line.size() - eq - 2);
  if (folder.empty() || folder.find(';') != std::string::npos) return std::nullopt;
  return folder;
}

std::optional<std::string> extended_list_folder(const std::string& old_line,
                                                const std::string& new_line) {
  if (old_line.find('=') == std::string::npos || new_line.size() <= old_line.size() ||
      new_line.compare(0, old_line.size(), old_line) != 0 || new_line.back() != ';')
    return std::nullopt;
  std::size_t start = old_line.size();
  if (old_line.back() != ';') {
    if (new_line[start] != ';') return std::nullopt;
    ++start;
  }
  if (new_line.size() < start + 2) return std::nullopt;
  std::string folder = new_line.substr(start, new_line.size() - start - 1);
  if (folder.find(';') != std::string::npos) return std::nullopt;
  return folder;
}

std::optional<std::size_t> find_exact(const std::vector<std::string>& lines,
                                      const std::string& text, bool last) {
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != text) continue;
    found = i;
    if (!last) break;
  }
  return found;
}

// Takes folder out of the first line with the key of list_line (the line the run wrote);
// with drop_empty, a line left with an empty list goes too. False when there is no such
// line or it does not hold the folder.
bool remove_folder_from_list(std::vector<std::string>& lines, const std::string& list_line,
                             const std::string& folder, bool drop_empty) {
  std::string key = list_key(list_line);
  for (auto line = lines.begin(); line != lines.end(); ++line) {
    if (!equal_ignoring_case(list_key(*line), key)) continue;
    if (!remove_list_folder(*line, folder)) return false;
    std::string_view rest = trimmed(std::string_view(*line).substr(line->find('=') + 1));
    if (drop_empty && (rest.empty() || rest == ";")) lines.erase(line);
    return true;
  }
  return false;
}

struct Undoer {
  ConfigUndo result;

  void leave(const std::string& line) { result.left_alone.push_back(line); }

  void undo_added(const std::string& text) {
    auto& lines = result.lines;
    if (auto at = find_exact(lines, text, true)) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*at));
      result.changed = true;
      return;
    }
    // A list line the run made, which another product or the user has extended since.
    if (auto folder = new_list_folder(text)) {
      if (remove_folder_from_list(lines, text, *folder, true)) {
        result.changed = true;
        return;
      }
    }
    leave(text);
  }

  void undo_replaced(const std::string& old_line, const std::string& new_line) {
    auto& lines = result.lines;
    if (auto at = find_exact(lines, new_line, false)) {
      lines[*at] = old_line;
      result.changed = true;
      return;
    }
    if (auto folder = extended_list_folder(old_line, new_line)) {
      // Other products' additions stay; a folder already gone leaves nothing to do.
      if (remove_folder_from_list(lines, new_line, *folder, false)) result.changed = true;
      return;
    }
    if (!find_exact(lines, old_line, false)) leave(new_line);
  }

  // The run removed every line equal to added (any case) and appended added.
  void undo_equal_lines(const std::vector<std::string>& removed, const std::string& added) {
    auto& lines = result.lines;
    if (auto at = find_exact(lines, added, true)) {
      lines[*at] = removed.front();
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*at) + 1, removed.begin() + 1,
                   removed.end());
      result.changed = true;
      return;
    }
    std::size_t present = 0;
    for (const std::string& line : lines) present += equal_ignoring_case(line, added);
    if (present < removed.size()) leave(added);
  }

  void undo_removed(const std::string& old_line) {
    if (find_exact(result.lines, old_line, false)) return;
    result.lines.push_back(old_line);
    result.changed = true;
  }
};

// The changes grouped into the edits that made them, in log order.
struct Edit {
  enum Kind { added, replaced, equal_lines, removed } kind;
  std::vector<std::string> removed_lines;
  std::string added_line;
};

std::vector<Edit> group_edits(const std::vector<ConfigChange>& changes) {
  std::vector<Edit> edits;
  for (std::size_t i = 0; i < changes.size();) {
    const ConfigChange& change = changes[i];
    if (change.added) {
      edits.push_back({Edit::added, {}, change.text});
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < changes.size() && !changes[j].added &&
           equal_ignoring_case(changes[j].text, change.text))
      ++j;
    if (j < changes.size() && changes[j].added &&
        equal_ignoring_case(changes[j].text, change.text)) {
      Edit edit{Edit::equal_lines, {}, changes[j].text};
      for (std::size_t k = i; k < j; ++k) edit.removed_lines.push_back(changes[k].text);
      edits.push_back(std::move(edit));
      i = j + 1;
    } else if (i + 1 < changes.size() && changes[i + 1].added) {
      edits.push_back({Edit::replaced, {change.text}, changes[i + 1].text});
      i += 2;
    } else {
      edits.push_back({Edit::removed, {change.text}, {}});
      ++i;
    }
  }
  return edits;
}

}  // namespace

bool remove_list_folder(std::string& line, const std::string& folder) {
  std::size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  std::string_view wanted = trimmed(folder);
  // The last element equal to the folder: [begin, end) of its text.
  std::size_t found_begin = std::string::npos, found_end = 0;
  for (std::size_t begin = eq + 1; begin <= line.size();) {
    std::size_t end = line.find(';', begin);
    if (end == std::string::npos) end = line.size();
    if (equal_ignoring_case(trimmed(std::string_view(line).substr(begin, end - begin)), wanted)) {
      found_begin = begin;
      found_end = end;
    }
    begin = end + 1;
  }
  if (found_begin == std::string::npos || wanted.empty()) return false;
  if (found_end < line.size())
    line.erase(found_begin, found_end - found_begin + 1);  // with its ";"
  else if (found_begin > eq + 1)
    line.erase(found_begin - 1, found_end - found_begin + 1);  // with the ";" before it
  else
    line.erase(found_begin, found_end - found_begin);
  return true;
}

ConfigUndo undo_config_changes(std::vector<std::string> lines,
                               const std::vector<ConfigChange>& changes) {
  Undoer undoer;
  undoer.result.lines = std::move(lines);
  std::vector<Edit> edits = group_edits(changes);
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
    switch (edit->kind) {
      case Edit::added:
        undoer.undo_added(edit->added_line);
        break;
      case Edit::replaced:
        undoer.undo_replaced(edit->removed_lines.front(), edit->added_line);
        break;
      case Edit::equal_lines:
        undoer.undo_equal_lines(edit->removed_lines, edit->added_line);
        break;
      case Edit::removed:
        undoer.undo_removed(edit->removed_lines.front());
        break;
    }
  }
  // Reported in log order.
  std::reverse(undoer.result.left_alone.begin(), undoer.result.left_alone.end());
  return std::move(undoer.result);
}

}  // namespace pmsfx
