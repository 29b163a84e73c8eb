/*
 * Compares what a section's log says was installed with what is there now, and only reports.
 * verify_section passes one list through four checks, so the order of the calls is the order of
 * the differences. The log is first reduced to its end state: section_files keeps the last line
 * for a path, check_folders skips repeats, and added_lines drops additions that were taken out
 * again. Configuration files are loaded through the current installation's config_buffer, which
 * file_lines empties afterwards, so a check must not run while an edit holds lines there.
 */
#include "uninstall/verification.h"

#include <strings.h>

#include <cctype>
#include <cstdio>

#include "install/config_sys.h"
#include "platform/cp/cp.h"
#include "platform/wps/wps.h"
#include "uninstall/file_crc.h"

namespace pmsfx {
namespace {

struct FileFacts {
  std::uint32_t crc;
  std::uint64_t size;
};

bool read_facts(const std::string& path, FileFacts& facts) {
  return file_crc(path.c_str(), facts.crc, facts.size);
}

// False when the query fails and also when the other kind stands there, so a folder in the place
// of a logged file is reported as a missing file.
bool path_is(const std::string& path, bool directory) {
  FILESTATUS3 info;
  if (DosQueryPathInfo(path.c_str(), FIL_STANDARD, &info, sizeof info) != NO_ERROR) return false;
  return ((info.attrFile & FILE_DIRECTORY) != 0) == directory;
}

void check_files(const InstalledSection& section, const std::vector<PackagedFile>* payload,
                 std::vector<Difference>& out) {
  for (const InstalledFile& file : section_files(section)) {
    if (!path_is(file.path, false)) {
      out.push_back({DifferenceKind::missing_file, file.path, {}});
      continue;
    }
    // The logged values come first; the payload is searched only when the log has none, and its
    // first entry for the path is used.
    FileFacts expected{file.crc, file.size};
    bool known = file.has_crc;
    for (std::size_t i = 0; !known && payload && i < payload->size(); ++i) {
      known = same_os2_path((*payload)[i].path, file.path);
      if (known) expected = {(*payload)[i].crc, (*payload)[i].size};
    }
    // With no recorded content from either source, being there is enough.
    if (!known) continue;
    FileFacts now;
    // A file that cannot be read counts as changed. read_facts has to stay first in the condition,
    // as it fills now for the comparisons after it.
    if (!read_facts(file.path, now) || now.size != expected.size || now.crc != expected.crc)
      out.push_back({DifferenceKind::changed_file, file.path, {}});
  }
}

void check_folders(const InstalledSection& section, std::vector<Difference>& out) {
  std::vector<std::string> seen;
  for (const std::string& folder : section.folders) {
    bool again = false;
    for (const std::string& s : seen) again = again || same_os2_path(s, folder);
    if (again) continue;
    seen.push_back(folder);
    if (!path_is(folder, true)) out.push_back({DifferenceKind::missing_folder, folder, {}});
  }
}

void check_objects(const InstalledSection& section, std::vector<Difference>& out) {
  // One reading serves all the objects, since nothing here changes the store.
  const std::vector<WpsObject> stored = wps_objects();
  for (const DesktopObject& object : section.desktop_objects) {
    bool present = false;
    for (const WpsObject& s : stored) {
      // With an id, only the id decides, so an object that was renamed or moved still counts as
      // present. Without one, class and title must be equal exactly and the location but for case.
      if (!object.object_id.empty())
        present = present || strcasecmp(s.object_id.c_str(), object.object_id.c_str()) == 0;
      else
        present = present || (s.class_name == object.class_name && s.title == object.title &&
                              strcasecmp(s.location.c_str(), object.location.c_str()) == 0);
    }
    // An object without an id is named by its title in both fields, so its text reads "missing
    // desktop object: Editor (Editor)".
    if (!present)
      out.push_back({DifferenceKind::missing_object,
                     object.object_id.empty() ? object.title : object.object_id, object.title});
  }
}

// Makes lines comparable despite case and spacing: each run of blanks and tabs becomes one space
// and the ends are cut, so a tab and two spaces between "set" and "path" still give "SET PATH".
std::string upper_trimmed(std::string_view text) {
  std::string out;
  for (char c : text) {
    if ((c == ' ' || c == '\t') && (out.empty() || out.back() == ' ')) continue;
    out += c == '\t' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// "SET PATH" of "set  path=C:\OS2;...".
std::string statement_of(const std::string& line) {
  // A line without "=" gives an empty statement, which still_there does not treat as a list.
  const std::size_t equal = line.find('=');
  return equal == std::string::npos ? std::string() : upper_trimmed(line.substr(0, equal));
}

// "SET PATH=C:\A;;c:\b;" gives "C:\A" and "C:\B": empty entries are dropped, so a closing
// semicolon makes no difference.
std::vector<std::string> entries_of(const std::string& line) {
  std::vector<std::string> entries;
  const std::size_t equal = line.find('=');
  if (equal == std::string::npos) return entries;
  std::string_view rest = std::string_view(line).substr(equal + 1);
  while (!rest.empty()) {
    const std::size_t semicolon = rest.find(';');
    const std::string entry = upper_trimmed(rest.substr(0, semicolon));
    if (!entry.empty()) entries.push_back(entry);
    if (semicolon == std::string_view::npos) break;
    rest.remove_prefix(semicolon + 1);
  }
  return entries;
}

bool holds(const std::vector<std::string>& entries, const std::string& entry) {
  for (const std::string& e : entries)
    if (e == entry) return true;
  return false;
}

// A line the section added, and for a changed line the text it replaced.
struct AddedLine {
  const ConfigChange* change;
  const ConfigChange* replaced;
};

// The result points into section.config_changes, so the section has to outlive it unchanged.
std::vector<AddedLine> added_lines(const InstalledSection& section) {
  std::vector<AddedLine> added;
  // The latest removal not yet followed by an addition. The next addition takes it as the line it
  // replaced; whether the two really are the same statement is left to still_there.
  const ConfigChange* removed = nullptr;
  for (const ConfigChange& change : section.config_changes) {
    if (!change.added) {
      // A line taken out again (the addition of an equal line takes the old one out first).
      const std::string text = upper_trimmed(change.text);
      // Runs backwards so that erasing an element does not shift those still to be looked at.
      for (std::size_t i = added.size(); i-- > 0;)
        if (strcasecmp(added[i].change->file.c_str(), change.file.c_str()) == 0 &&
            upper_trimmed(added[i].change->text) == text)
          added.erase(added.begin() + static_cast<std::ptrdiff_t>(i));
      removed = &change;
      continue;
    }
    added.push_back({&change, removed});
    removed = nullptr;
  }
  return added;
}

// The lines of a CONFIG.SYS as its editor loads them (the table is the one edit's, idle
// outside a run's end).
std::vector<std::string> file_lines(const std::string& path) {
  TextFileBuffer& table = current_installation().config_buffer;
  read_text_file(path.c_str());
  // Moved out before the table is reset, which would otherwise discard the lines.
  std::vector<std::string> lines = std::move(table.lines);
  table = TextFileBuffer();
  return lines;
}

// An added line is there as it was written, or, for a list statement that it extended (a
// changed LIBPATH or SET PATH), as a line of the same statement that still holds every entry
// it added: other products may have extended it since.
bool still_there(const AddedLine& added, const std::vector<std::string>& lines) {
  const std::string wanted = upper_trimmed(added.change->text);
  for (const std::string& line : lines)
    if (upper_trimmed(line) == wanted) return true;
  if (!added.replaced) return false;
  const std::string statement = statement_of(added.change->text);
  // A removal and an addition of different statements are not a changed list, so for those only
  // the whole line counts.
  if (statement.empty() || statement != statement_of(added.replaced->text)) return false;
  const std::vector<std::string> before = entries_of(added.replaced->text);
  // Only the entries that the change brought matter. From "SET PATH=C:\OS2" to "SET
  // PATH=C:\OS2;C:\APP" that is "C:\APP", so "SET PATH=C:\APP;D:\X" still passes although "C:\OS2"
  // is gone.
  std::vector<std::string> brought;
  for (const std::string& entry : entries_of(added.change->text))
    if (!holds(before, entry)) brought.push_back(entry);
  // A change that brought no new entry, such as a new order, can be recognised only by the whole
  // line tested above. Going on would let any line of that statement pass.
  if (brought.empty()) return false;
  for (const std::string& line : lines) {
    if (statement_of(line) != statement) continue;
    const std::vector<std::string> now = entries_of(line);
    // The entries must all stand in one line; they are not gathered from several lines of the same
    // statement.
    bool all = true;
    for (const std::string& entry : brought) all = all && holds(now, entry);
    if (all) return true;
  }
  return false;
}

void check_config(const InstalledSection& section, std::vector<Difference>& out) {
  std::string loaded_path;
  std::vector<std::string> lines;
  for (const AddedLine& added : added_lines(section)) {
    // Consecutive changes to one file share a single load. The names are compared exactly, so
    // another spelling of the same path only costs a second read.
    if (loaded_path != added.change->file) {
      loaded_path = added.change->file;
      lines = file_lines(loaded_path);
    }
    if (!still_there(added, lines))
      out.push_back({DifferenceKind::missing_config_line, added.change->file, added.change->text});
  }
}

}  // namespace

std::string difference_text(const Difference& d) {
  // Indexed by the value of DifferenceKind, so the texts must stay in the order of that enum and a
  // new kind needs its text at the same place.
  static const char* const kWhat[] = {"missing file: ", "changed file: ", "missing folder: ",
                                      "missing desktop object: ", "missing CONFIG.SYS line: "};
  std::string text = kWhat[static_cast<int>(d.kind)] + d.path;
  if (d.kind == DifferenceKind::missing_object) text += " (" + d.text + ")";
  if (d.kind == DifferenceKind::missing_config_line) text += ": " + d.text;
  return text;
}

// A file is kept only if no later one has the same path, so the log order A, B, A gives B, A, with
// the CRC and size of the second A.
std::vector<InstalledFile> section_files(const InstalledSection& section) {
  std::vector<InstalledFile> files;
  const std::vector<InstalledFile>& all = section.files;
  for (std::size_t i = 0; i < all.size(); ++i) {
    bool later = false;
    for (std::size_t k = i + 1; k < all.size() && !later; ++k)
      later = same_os2_path(all[k].path, all[i].path);
    if (!later) files.push_back(all[i]);
  }
  return files;
}

std::vector<Difference> verify_section(const InstalledSection& section,
                                       const std::vector<PackagedFile>* payload) {
  std::vector<Difference> out;
  check_files(section, payload, out);
  check_folders(section, out);
  check_objects(section, out);
  check_config(section, out);
  return out;
}

}  // namespace pmsfx
