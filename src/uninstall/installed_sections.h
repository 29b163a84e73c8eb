// The install log read back as sections: what each run installed, where, and what became
// of it. Every run appends a section ("[name]", "<Version>,version", "<Start>", ...); an
// uninstall appends a short section of its own ("[name]", "<Version>,version", ...,
// "<Uninstalled>,DESTINATION") that marks the last installed section of that product at
// that destination as uninstalled. Sections written before the log recorded destinations,
// CRCs and completion ("old format") are read too: they count as installed unless they were
// removed, and their destination is the deepest folder all their files share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pmsfx {

enum class SectionState {
  installed,              // completed (or an old-format section that was not removed)
  removed_after_failure,  // the run failed and its files were deleted ("<Removed>")
  failed_and_kept,        // the run did not complete and the user kept its files
  uninstalled,            // a later uninstall section names it
};

// "installed", "removed after a failure", "failed and kept", "uninstalled".
const char* section_state_text(SectionState state);

// A "<FileInst>" line, with the "<FileCRC>" line that follows it when there is one.
struct InstalledFile {
  std::string path;  // absolute OS/2 path as logged
  bool has_crc = false;
  std::uint32_t crc = 0;  // CRC-32 (the common one: 0xCBF43926 over "123456789")
  std::uint64_t size = 0;
};

enum class DesktopKind { folder, program, shadow, object };

// A "<WPS...Add>" line; fields as logged after the tag.
struct DesktopObject {
  DesktopKind kind = DesktopKind::object;
  std::vector<std::string> fields;
  std::string title;
  std::string class_name;  // WPFolder, WPProgram, WPShadow or the logged class
  std::string location;
  std::string object_id;  // may be empty
  // "<WPSReplaced>,OBJECTID" followed: an object of the same id existed before the run.
  bool replaced_existing = false;
};

// A "<CFRemLine>" or "<CFAddLine>" line, in log order (a replaced line is a removal followed
// by the addition of its new text).
struct ConfigChange {
  bool added = false;  // false: the line was taken out
  std::string file;    // the CONFIG.SYS path as loaded
  std::string text;    // the line without its line end
};

struct InstalledSection {
  std::string name;     // between "[" and the last "]"
  std::string version;  // after "<Version>,"
  std::string destination;
  bool destination_logged = false;  // "<InstallPath>" gave it (new format)
  bool completed = false;           // "<Completed>"
  bool removed = false;             // "<Removed>"
  std::vector<InstalledFile> files;
  std::vector<std::string> folders;  // "<NewDir>" lines, in log order
  std::vector<DesktopObject> desktop_objects;
  std::vector<ConfigChange> config_changes;
  SectionState state = SectionState::installed;
  // Lines of the log (1-based, inclusive) from the "[" line to the section's last line.
  std::size_t first_line = 0;
  std::size_t last_line = 0;
  // For an uninstalled section: the line of the "<Uninstalled>" that names it.
  std::size_t uninstalled_line = 0;
};

// Every installation section of the log text, in log order. Uninstall sections are not in
// the result; they set the state of the section they name.
std::vector<InstalledSection> parse_installed_sections(std::string_view log_text);

// The same over the log file at log_path (an OS/2 path); empty when it cannot be read.
std::vector<InstalledSection> read_installed_sections(const char* log_path);

// OS/2 paths compare without regard to letter case, "/" as "\", no trailing backslash.
bool same_os2_path(std::string_view a, std::string_view b);

// The last section of the product (exact name) in the installed state; with a non-empty
// destination, the last one there. Null when there is none.
const InstalledSection* last_installed_section(const std::vector<InstalledSection>& sections,
                                               std::string_view name,
                                               std::string_view destination = {});

// The destinations that hold an installed section of the product, each once, in the order
// of their last installed sections.
std::vector<std::string> installed_destinations(const std::vector<InstalledSection>& sections,
                                                std::string_view name);

}  // namespace pmsfx
