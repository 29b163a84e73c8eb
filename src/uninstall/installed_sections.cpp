/*
 * Turns the text of an install log into a list of installation records and answers questions about
 * that list. The parser goes through the text once and keeps the section it is reading as the last
 * list entry, where the line helpers fill it in until the next "[" line or the end of the text
 * closes it. Closing settles the destination and state, which a later uninstall section relies on
 * when it searches the list backwards for the entry to mark. The lookups at the end work on the
 * finished list and consider only entries still in the installed state.
 */
#include "uninstall/installed_sections.h"

#include <cctype>
#include <cstdio>

#include "platform/cp/cp.h"

namespace pmsfx {
namespace {

// The fields after "TAG," split at commas; the last field takes the rest of the line.
std::vector<std::string> split_fields(std::string_view rest, std::size_t count) {
  // The loop stops one field short of count, so commas in the last field survive, and absent
  // fields are padded as empty strings. The result has exactly count entries when count is at
  // least 1, which is why callers index it without checking. With count 2, "a,b,c" gives "a" and
  // "b,c".
  std::vector<std::string> fields;
  while (fields.size() + 1 < count) {
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos) break;
    fields.emplace_back(rest.substr(0, comma));
    rest.remove_prefix(comma + 1);
  }
  fields.emplace_back(rest);
  while (fields.size() < count) fields.emplace_back();
  return fields;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  // substr clamps to the length of text, so a text shorter than prefix compares unequal instead of
  // being read past its end.
  return text.substr(0, prefix.size()) == prefix;
}

// The text after "TAG," when line is that tag with fields, or after "TAG" alone.
bool tag_value(std::string_view line, std::string_view tag, std::string_view& value) {
  if (!starts_with(line, tag)) return false;
  std::string_view rest = line.substr(tag.size());
  // A tag must be followed by a comma or the end of the line: "<NewDir>x" is not a "<NewDir>"
  // line. value is left untouched when the answer is false, and otherwise points into the caller's
  // line.
  if (!rest.empty() && rest.front() != ',') return false;
  value = rest.empty() ? rest : rest.substr(1);
  return true;
}

// "XXXXXXXX,SIZE": eight hexadecimal digits, a comma, decimal digits.
bool parse_crc_line(std::string_view value, InstalledFile& file) {
  // Eight digits, the comma and 1 to 20 size digits give the limits 10 and 29; the largest 64-bit
  // number has 20 digits. The length is tested first so that value[8] exists.
  if (value.size() < 10 || value.size() > 29 || value[8] != ',') return false;
  std::uint32_t crc = 0;
  for (char c : value.substr(0, 8)) {
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                      : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                                                                  : -1;
    if (digit < 0) return false;
    // Each digit enters as the low four bits: for "1F" the value goes from 1 to 1 << 4 | 15 = 31.
    crc = crc << 4 | static_cast<std::uint32_t>(digit);
  }
  std::uint64_t size = 0;
  for (char c : value.substr(9)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    size = size * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // file is written only after every character has passed, so a malformed line leaves it as a file
  // without a recorded CRC.
  file.has_crc = true;
  file.crc = crc;
  file.size = size;
  return true;
}

// The layout of one kind of desktop line. Field numbers count from 0 after the tag, and each must
// stay below field_count because the parser uses them as indexes directly.
struct DesktopTag {
  std::string_view tag;
  DesktopKind kind;
  std::size_t field_count;
  const char* class_name;  // null: the class is field 1
  std::size_t location_field;
  std::size_t id_field;
};

// field_count includes the last field, which keeps its commas. A program line has six: the title
// is 0, the location 3, the id 4, and field 5 holds whatever follows.
constexpr DesktopTag kDesktopTags[] = {
    {"<WPSFolderAdd>", DesktopKind::folder, 5, "WPFolder", 2, 3},
    {"<WPSProgramAdd>", DesktopKind::program, 6, "WPProgram", 3, 4},
    {"<WPSShadowAdd>", DesktopKind::shadow, 4, "WPShadow", 2, 3},
    {"<WPSObjectAdd>", DesktopKind::object, 5, nullptr, 2, 3},
};

// Appends an object for the first tag that fits; false lets the caller try the line as something
// else.
bool parse_desktop_line(std::string_view line, InstalledSection& section) {
  for (const DesktopTag& tag : kDesktopTags) {
    std::string_view value;
    if (!tag_value(line, tag.tag, value)) continue;
    DesktopObject object;
    object.kind = tag.kind;
    object.fields = split_fields(value, tag.field_count);
    object.title = object.fields[0];
    object.class_name = tag.class_name ? tag.class_name : object.fields[1];
    object.location = object.fields[tag.location_field];
    object.object_id = object.fields[tag.id_field];
    section.desktop_objects.push_back(std::move(object));
    return true;
  }
  return false;
}

bool parse_config_line(std::string_view line, InstalledSection& section) {
  std::string_view value;
  // The second tag is tried only when the first did not match, so value comes from the tag that
  // did, and added is simply the opposite of removed.
  const bool removed = tag_value(line, "<CFRemLine>", value);
  if (!removed && !tag_value(line, "<CFAddLine>", value)) return false;
  std::vector<std::string> fields = split_fields(value, 2);
  section.config_changes.push_back({!removed, std::move(fields[0]), std::move(fields[1])});
  return true;
}

// A drive root is its own folder: folder_of("C:\") gives "C:\" again, which common_folder uses to
// notice that it cannot climb further. A path without a slash gives an empty string.
std::string folder_of(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string_view::npos) return {};
  // "C:\X" lies in "C:\", the root keeps its backslash.
  if (slash == 2 && path.size() > 1 && path[1] == ':') return std::string(path.substr(0, 3));
  return std::string(path.substr(0, slash));
}

// Brings a path to one spelling, for comparison only. The length limit of 3 keeps the backslash of
// "C:\" and a bare "C:" gains one, so both name the root; "c:/os2/" becomes "C:\OS2".
std::string normalised(std::string_view path) {
  std::string text;
  for (char c : path)
    text += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (text.size() > 3 && text.back() == '\\') text.pop_back();
  if (text.size() == 2 && text[1] == ':') text += '\\';
  return text;
}

// The deepest folder that every file lies in (an old-format section's destination).
std::string common_folder(const std::vector<InstalledFile>& files) {
  if (files.empty()) return {};
  // The folder only ever climbs, so files already checked stay inside it. For "C:\A\B\X" and
  // "C:\A\C\Y" it starts as "C:\A\B" and climbs once to "C:\A".
  std::string folder = folder_of(files.front().path);
  for (const InstalledFile& file : files) {
    for (;;) {
      if (folder.empty()) return {};
      const std::string inside = normalised(folder_of(file.path));
      const std::string mine = normalised(folder);
      // A common prefix alone is not enough: "C:\AB" starts with "C:\A" but does not lie in it, so
      // a backslash must follow unless mine is a root that already ends in one. The index is in
      // range because an unequal string that starts with mine is longer.
      if (inside == mine ||
          (starts_with(inside, mine) && (mine.back() == '\\' || inside[mine.size()] == '\\')))
        break;
      const std::string parent = folder_of(folder);
      // At a root with the file still outside, the files lie on different drives and share no
      // folder.
      if (parent == folder) return {};
      folder = parent;
    }
  }
  return folder;
}

// A run that ended between its "<Start>" and its first record (killed before the destination
// was checked, or an old run that did nothing) installed nothing: it is no installation.
bool recorded_nothing(const InstalledSection& section) {
  return !section.destination_logged && !section.completed && !section.removed &&
         section.files.empty() && section.folders.empty() && section.desktop_objects.empty() &&
         section.config_changes.empty();
}

void settle(InstalledSection& section) {
  // This needs the complete file list, so it waits until the section is closed.
  if (!section.destination_logged) section.destination = common_folder(section.files);
  // "<Removed>" outranks everything else. A missing "<Completed>" means failure only when the
  // destination was logged, since old-format sections have neither line.
  if (section.removed)
    section.state = SectionState::removed_after_failure;
  else if (section.destination_logged && !section.completed)
    section.state = SectionState::failed_and_kept;
  else
    section.state = SectionState::installed;
}

// What the section being read turned out to be: not yet known after its "[" line, an
// installation after "<Start>", an uninstall otherwise.
enum class SectionKind { none, pending, install, uninstall };

// Ends the section being read: an installation is settled (or dropped when it recorded
// nothing), a section that never showed what it was leaves the list.
void close_section(std::vector<InstalledSection>& sections, SectionKind kind) {
  // Install and pending sections are the last list entry here. For the other two kinds the entry
  // has already left the list, and popping again would drop an earlier installation.
  if (kind == SectionKind::install) {
    if (recorded_nothing(sections.back())) {
      sections.pop_back();
      return;
    }
    settle(sections.back());
  }
  if (kind == SectionKind::pending) sections.pop_back();
}

// An uninstall section names the last installed section of the product at a destination.
void mark_uninstalled(std::vector<InstalledSection>& sections, const std::string& name,
                      std::string_view destination, std::size_t line) {
  // Entries already uninstalled are passed over, so after two installs to one place a first
  // uninstall marks the later one and a second uninstall the earlier one. Without a match the list
  // stays as it is.
  for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
    if (it->name == name && it->state == SectionState::installed &&
        same_os2_path(it->destination, destination)) {
      it->state = SectionState::uninstalled;
      it->uninstalled_line = line;
      return;
    }
  }
}

}  // namespace

const char* section_state_text(SectionState state) {
  // The texts are indexed by the enum value and must stay in the order of SectionState.
  static const char* const kTexts[] = {"installed", "removed after a failure", "failed and kept",
                                       "uninstalled"};
  return kTexts[static_cast<int>(state)];
}

bool same_os2_path(std::string_view a, std::string_view b) {
  return normalised(a) == normalised(b);
}

std::vector<InstalledSection> parse_installed_sections(std::string_view log_text) {
  std::vector<InstalledSection> sections;
  // The section being read is the last one of sections until its third line shows that it
  // is no installation ("<Start>" is missing): then it leaves the list.
  SectionKind kind = SectionKind::none;
  std::string uninstall_name;
  std::size_t line_number = 0;
  std::size_t lines_in_section = 0;
  bool previous_was_file = false;

  while (!log_text.empty()) {
    std::size_t end = log_text.find('\n');
    // Without a final line feed end is npos, and the rest of the text is taken as the last line.
    std::string_view line = log_text.substr(0, end);
    log_text.remove_prefix(end == std::string_view::npos ? log_text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++line_number;

    if (!line.empty() && line.front() == '[') {
      // The previous section must be closed before the new entry is added, because closing works
      // on the last entry.
      close_section(sections, kind);
      InstalledSection& opened = sections.emplace_back();
      // Searching from the right keeps brackets inside a name: "[A [1]]" gives "A [1]". With no
      // "]" the name runs to the end of the line.
      const std::size_t close = line.rfind(']');
      opened.name = std::string(line.substr(1, close == 0 ? std::string_view::npos : close - 1));
      opened.first_line = opened.last_line = line_number;
      lines_in_section = 1;
      kind = SectionKind::pending;
      previous_was_file = false;
      continue;
    }
    ++lines_in_section;
    if (kind == SectionKind::none) continue;  // before the first section, or one without a version
    std::string_view value;
    if (lines_in_section == 2) {
      if (tag_value(line, "<Version>", value)) {
        sections.back().version = std::string(value);
        sections.back().last_line = line_number;
      } else {
        sections.pop_back();
        kind = SectionKind::none;
      }
      continue;
    }
    if (kind == SectionKind::pending) {
      // The third line decides the kind and is then handled below like any other, as it may
      // already be "<Uninstalled>".
      kind = line == "<Start>" ? SectionKind::install : SectionKind::uninstall;
      if (kind == SectionKind::uninstall) {
        // The name is taken out before the entry goes, as "<Uninstalled>" itself carries only the
        // destination.
        uninstall_name = std::move(sections.back().name);
        sections.pop_back();
      }
    }
    if (kind == SectionKind::uninstall) {
      if (tag_value(line, "<Uninstalled>", value))
        mark_uninstalled(sections, uninstall_name, value, line_number);
      continue;
    }

    InstalledSection& current = sections.back();
    current.last_line = line_number;
    // A CRC belongs to the file line directly above it. Any line between them, even an empty one,
    // clears the flag, and the CRC is then ignored.
    const bool was_file = previous_was_file;
    previous_was_file = false;
    if (tag_value(line, "<FileInst>", value)) {
      current.files.push_back({std::string(value)});
      previous_was_file = true;
    } else if (tag_value(line, "<FileCRC>", value)) {
      if (was_file) parse_crc_line(value, current.files.back());
    } else if (tag_value(line, "<NewDir>", value)) {
      current.folders.emplace_back(value);
    } else if (tag_value(line, "<InstallPath>", value)) {
      current.destination = std::string(value);
      current.destination_logged = true;
    } else if (line == "<Completed>") {
      current.completed = true;
    } else if (line == "<Removed>") {
      current.removed = true;
    } else if (tag_value(line, "<WPSReplaced>", value)) {
      // The mark applies only to the object added last, and only when its id is the same text.
      if (!current.desktop_objects.empty() && current.desktop_objects.back().object_id == value)
        current.desktop_objects.back().replaced_existing = true;
    } else if (!parse_desktop_line(line, current)) {
      // The result is ignored: an unknown line, like "<Start>" itself, only moves last_line on.
      parse_config_line(line, current);
    }
  }
  // No "[" line follows the last section, so it is closed here.
  close_section(sections, kind);
  return sections;
}

std::vector<InstalledSection> read_installed_sections(const char* log_path) {
  std::FILE* in = cp_fopen(log_path, "rb");
  if (!in) return {};
  // Binary mode keeps carriage returns, which the parser strips itself. The sections own their
  // strings, so this buffer may go when the function returns.
  std::string text;
  char block[8192];
  while (std::size_t n = std::fread(block, 1, sizeof block, in)) text.append(block, n);
  std::fclose(in);
  return parse_installed_sections(text);
}

// The result points into sections and is valid only while that vector lives unchanged.
const InstalledSection* last_installed_section(const std::vector<InstalledSection>& sections,
                                               std::string_view name,
                                               std::string_view destination) {
  for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
    if (it->name != name || it->state != SectionState::installed) continue;
    if (destination.empty() || same_os2_path(it->destination, destination)) return &*it;
  }
  return nullptr;
}

std::vector<std::string> installed_destinations(const std::vector<InstalledSection>& sections,
                                                std::string_view name) {
  std::vector<std::string> destinations;
  // Walking backwards meets the newest section of each place first, and the result is reversed at
  // the end. Installs to A, B and A again are collected as A, B and returned as B, A.
  for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
    if (it->name != name || it->state != SectionState::installed) continue;
    bool known = false;
    for (const std::string& d : destinations) known = known || same_os2_path(d, it->destination);
    if (!known) destinations.push_back(it->destination);
  }
  return {destinations.rbegin(), destinations.rend()};
}

}  // namespace pmsfx
