#include "uninstall/payload_files.h"

#include <strings.h>

#include <cstring>

#include "archive/ace_format.h"
#include "archive/archive_reader.h"
#include "archive/extraction.h"
#include "common/install_state.h"
#include "install/destination.h"
#include "install/engine_guard.h"
#include "payload/payload_reader.h"
#include "payload/variables.h"
#include "platform/cp/cp.h"

namespace pmsfx {
namespace {

// USERDIR stands for this while the payload is indexed: an entry that lands below it is a
// USERDIR entry, matched by the rest of its name. Nothing is ever written there.
constexpr const char* kUserDirMark = "Z:\\.PMSFX-USERDIR";

// The old file waits under this name, in its own folder, until the new one is whole.
constexpr const char* kOldPrefix = ".pmsfx-old.";

bool ends_with_nocase(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         strcasecmp(text.c_str() + text.size() - tail.size(), tail.c_str()) == 0;
}

// What one pass over the payload needs; the extraction driver's handler is plain functions.
struct Pass {
  const InstalledSection* section = nullptr;
  std::vector<PackagedFile> files;
  const std::vector<std::string>* wanted = nullptr;  // null: index only
  std::vector<std::string> written;
  // The user path of the install, as the first USERDIR entry matched it.
  std::string user_dir;
  // Each file written: where, the old file's hidden name (empty: there was none), and
  // whether the new bytes came out whole. Settled once the driver is done with the package,
  // which deletes an entry's file by its name when the entry fails.
  struct Replacement {
    std::string target, old_copy;
    bool whole = false;
  };
  std::vector<Replacement> replacements;
  HFILE file = 0;
  bool failed = false;
  std::uint32_t crc = 0xFFFFFFFFu;
  std::uint32_t expected_crc = 0;
};
Pass pass;

// Where the entry name (after USERDIR replacement) lands for the section; empty when a
// USERDIR entry matches none of its files.
std::string landing_path(const char* name) {
  const std::size_t mark = std::strlen(kUserDirMark);
  if (strncasecmp(name, kUserDirMark, mark) != 0) return logged_path(name);
  const std::string tail = name + mark;
  for (const InstalledFile& file : pass.section->files) {
    if (!ends_with_nocase(file.path, tail)) continue;
    if (pass.user_dir.empty()) pass.user_dir = file.path.substr(0, file.path.size() - tail.size());
    return file.path;
  }
  return {};
}

bool is_wanted(const std::string& path) {
  if (!pass.wanted) return false;
  for (const std::string& w : *pass.wanted)
    if (same_os2_path(w, path)) return true;
  return false;
}

std::string hidden_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('\\');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, start) + kOldPrefix + path.substr(start);
}

bool exists(const std::string& path) {
  FILESTATUS3 info;
  return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &info, sizeof info) == NO_ERROR;
}

int open_entry(const char* name, std::uint32_t attributes) {
  if (attributes & FILE_DIRECTORY) return -1;
  const std::string path = landing_path(name);
  if (path.empty()) return -1;
  const FileHeaderFields& header = archive_header.file;
  pass.files.push_back({path, ~header.crc, header.original_size});
  if (!is_wanted(path)) return -1;
  make_parent_dirs(path.c_str());
  if (ExtractionStatus != kStatusOk) return -1;
  Pass::Replacement replacement{path, {}, false};
  if (exists(path)) {
    replacement.old_copy = hidden_name(path);
    DosDelete(replacement.old_copy.c_str());
    if (DosMove(path.c_str(), replacement.old_copy.c_str()) != NO_ERROR) return -1;
  }
  pass.failed = false;
  pass.crc = 0xFFFFFFFFu;
  pass.expected_crc = header.crc;
  ULONG action = 0;
  const APIRET rc = DosOpen(path.c_str(), &pass.file, &action, 0, FILE_NORMAL,
                            OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                            OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr);
  pass.replacements.push_back(std::move(replacement));
  return rc == NO_ERROR ? 0 : -1;
}

long write_entry(int, const void* data, std::size_t n) {
  ULONG written = 0;
  const APIRET rc = DosWrite(pass.file, data, static_cast<ULONG>(n), &written);
  pass.crc = ace::archive_crc(pass.crc, data, written);
  if (rc != NO_ERROR || written != n) pass.failed = true;
  return rc != NO_ERROR ? -static_cast<long>(rc) : static_cast<long>(written);
}

void close_entry(int) {
  DosClose(pass.file);
  pass.replacements.back().whole =
      !pass.failed && ExtractionStatus == kStatusOk && pass.crc == pass.expected_crc;
}

// A whole new file stays and its old copy goes; otherwise the old file comes back.
void settle_replacements() {
  for (const Pass::Replacement& r : pass.replacements) {
    if (r.whole && exists(r.target)) {
      if (!r.old_copy.empty()) DosDelete(r.old_copy.c_str());
      pass.written.push_back(r.target);
      continue;
    }
    DosDelete(r.target.c_str());
    if (!r.old_copy.empty()) DosMove(r.old_copy.c_str(), r.target.c_str());
  }
  pass.replacements.clear();
}

// One pass over every installable package, with the section's destination as install_path
// and current directory (the driver stamps the times of a written file by its name).
void run_pass(const InstalledSection& section, const std::vector<std::string>* wanted,
              const char* user_dir) {
  pass = Pass();
  pass.section = &section;
  pass.wanted = wanted;
  Installation& installation = current_installation();
  set_path(installation.install_path, section.destination);
  set_path(installation.user_path, user_dir);
  if (wanted && !wanted->empty()) {
    make_parent_dirs((section.destination + "\\x").c_str());
    const std::string& d = section.destination;
    if (d.size() >= 2 && d[1] == ':')
      DosSetDefaultDisk(static_cast<ULONG>((d[0] & ~0x20) - 'A' + 1));
    DosSetCurrentDir(d.c_str());
  }
  EngineHold hold;
  DestinationHandler handler;
  handler.open = open_entry;
  handler.write = write_entry;
  handler.close = close_entry;
  set_destination_handler(handler);
  const int last = std::min(payload_header.package_count, 20);
  for (int i = 1; i < last && ExtractionStatus == kStatusOk; ++i) {
    locate_package(i);
    reset_engine();
    extract_package(nullptr);
    settle_replacements();
  }
}

}  // namespace

std::vector<PackagedFile> payload_files_for(const InstalledSection& section) {
  run_pass(section, nullptr, kUserDirMark);
  return std::move(pass.files);
}

std::vector<std::string> restore_payload_files(const InstalledSection& section,
                                               const std::vector<std::string>& wanted) {
  // The index finds the user path of the install, so that USERDIR entries land (and get
  // their times) where the section has them.
  run_pass(section, nullptr, kUserDirMark);
  const std::string user_dir = pass.user_dir.empty() ? kUserDirMark : pass.user_dir;
  run_pass(section, &wanted, user_dir.c_str());
  return std::move(pass.written);
}

}  // namespace pmsfx
