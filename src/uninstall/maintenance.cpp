/*
 * Prints what the install log says is installed, checks an installed product and puts its files
 * back from the payload. Verify and repair both start by choosing one section of the log and
 * normally end in the same report, whose result is their exit code. Repair first collects the
 * files to restore, asking where needed, and writes only afterwards. It then verifies again, so
 * that its result describes the disk as the repair left it.
 */
#include "uninstall/maintenance.h"

#include <string>
#include <vector>

#include "install/destination.h"
#include "payload/variables.h"
#include "uninstall/installed_sections.h"
#include "uninstall/payload_files.h"
#include "uninstall/verification.h"

namespace pmsfx {
namespace {

// The section to work on, or the exit code when there is none to choose.
struct Choice {
  std::vector<InstalledSection> sections;
  // Points into sections above. Moving a Choice keeps the vector's elements where they are, but a
  // copy would still point into the vector it was copied from. Null means that code holds the exit
  // code.
  const InstalledSection* section = nullptr;
  int code = 0;
};

Choice choose_section(std::FILE* out, const Product& product, const char* destination) {
  Choice choice;
  choice.sections = read_installed_sections(current_installation().install_log_path);
  const char* name = product.name;
  // A null destination and an empty one both mean that none was named.
  const char* where = destination ? destination : "";
  if (!*where) {
    const std::vector<std::string> places = installed_destinations(choice.sections, name);
    if (places.size() > 1) {
      std::fprintf(out, "%s is installed in more than one place; name one of them:\n", name);
      for (const std::string& place : places) std::fprintf(out, "%s\n", place.c_str());
      choice.code = kVerifyAmbiguous;
      return choice;
    }
  }
  choice.section = last_installed_section(choice.sections, name, where);
  if (!choice.section) {
    // Both formats get the same arguments; the shorter one leaves where unused, which printf
    // allows.
    std::fprintf(out, *where ? "%s is not installed in %s\n" : "%s is not installed\n", name,
                 where);
    choice.code = kVerifyDiffers;
  }
  return choice;
}

// The payload holds the version the section installed.
bool same_version(const InstalledSection& section, const Product& product) {
  // The texts must be identical: "1.0" and "1.00" count as different versions.
  return section.version == product.version;
}

// The result points into files, or is null when no entry has that path under OS/2 comparison
// rules.
const PackagedFile* payload_file_at(const std::vector<PackagedFile>& files,
                                    const std::string& path) {
  for (const PackagedFile& file : files)
    if (same_os2_path(file.path, path)) return &file;
  return nullptr;
}

// Prints the differences and the summary; 0 when there are none.
int report(std::FILE* out, const InstalledSection& section,
           const std::vector<Difference>& differences) {
  for (const Difference& d : differences) std::fprintf(out, "%s\n", difference_text(d).c_str());
  std::fprintf(out, "%s %s in %s: ", section.name.c_str(), section.version.c_str(),
               section.destination.c_str());
  if (differences.empty()) {
    std::fprintf(out, "nothing differs\n");
    return 0;
  }
  std::fprintf(out, "%zu difference%s\n", differences.size(), differences.size() == 1 ? "" : "s");
  return kVerifyDiffers;
}

}  // namespace

int list_installed_products(std::FILE* out, const char* log_path) {
  // Sections in every state are listed, not just installed ones. A log that cannot be read gives
  // no lines and still returns 0.
  for (const InstalledSection& s : read_installed_sections(log_path))
    std::fprintf(out, "%s\t%s\t%s\t%zu\t%s\n", s.name.c_str(), s.version.c_str(),
                 s.destination.c_str(), section_files(s).size(), section_state_text(s.state));
  return 0;
}

int verify_installed_product(std::FILE* out, const Product& product, const char* destination) {
  Choice choice = choose_section(out, product, destination);
  if (!choice.section) return choice.code;
  const InstalledSection& section = *choice.section;
  // The payload is read only for files whose log lines carry no CRC (older installers').
  bool unrecorded = false;
  for (const InstalledFile& file : section.files) unrecorded = unrecorded || !file.has_crc;
  std::vector<PackagedFile> payload;
  // Files of another version say nothing about what this section installed, so the payload is then
  // left out. Reading it is costly, as every installable package is decoded.
  const bool compare = unrecorded && same_version(section, product);
  if (compare) payload = payload_files_for(section);
  return report(out, section, verify_section(section, compare ? &payload : nullptr));
}

int repair_installed_product(std::FILE* out, const Product& product, const char* destination) {
  Choice choice = choose_section(out, product, destination);
  if (!choice.section) return choice.code;
  const InstalledSection& section = *choice.section;
  if (!same_version(section, product)) {
    std::fprintf(out, "cannot repair %s %s in %s: this installer holds version %s\n",
                 section.name.c_str(), section.version.c_str(), section.destination.c_str(),
                 product.version);
    return kVerifyDiffers;
  }
  const std::vector<PackagedFile> payload = payload_files_for(section);
  std::vector<std::string> wanted;
  bool all = false;
  for (const Difference& d : verify_section(section, &payload)) {
    // Other kinds of difference are not repaired here, but the closing report still covers them.
    if (d.kind != DifferenceKind::missing_file && d.kind != DifferenceKind::changed_file) continue;
    // Tested before the question, so nobody is asked about a file that could not be put back
    // anyway.
    if (!payload_file_at(payload, d.path)) {
      std::fprintf(out, "not in this installer: %s\n", d.path.c_str());
      continue;
    }
    if (d.kind == DifferenceKind::changed_file && !all) {
      // The question of a run that meets an existing file named with its drive.
      const int answer = ask_confirm("Overwrite file \"%s%s\"?", "", d.path.c_str());
      // Nothing has been written yet at this point, so returning drops the files already agreed to
      // as well.
      if (answer == kConfirmCancel) {
        std::fprintf(out, "repair cancelled: nothing was put back\n");
        return kVerifyDiffers;
      }
      if (answer == kConfirmNo) continue;
      // Once All is answered the question is not asked again, so this stays true for the remaining
      // files.
      all = answer == kConfirmAll;
    }
    wanted.push_back(d.path);
  }
  // An empty list skips the call, which would decode the packages twice: once to find the user
  // path and once to write.
  const std::vector<std::string> written =
      wanted.empty() ? std::vector<std::string>() : restore_payload_files(section, wanted);
  for (const std::string& path : wanted) {
    bool done = false;
    // Paths are compared by OS/2 rules because the payload may spell a name differently from the
    // log.
    for (const std::string& w : written) done = done || same_os2_path(w, path);
    std::fprintf(out, "%s: %s\n", done ? "put back" : "could not put back", path.c_str());
  }
  // A changed file the user chose to keep still counts as a difference, so the repair then returns
  // 1.
  return report(out, section, verify_section(section, &payload));
}

}  // namespace pmsfx
