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

constexpr const char* kNewPrefix = ".pmsfx-new.";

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
  // The file being written: its final path and the hidden one it is written under.
  std::string target, temporary;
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
  return path.substr(0, start) + kNewPrefix + path.substr(start);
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
  pass.target = path;
  pass.temporary = hidden_name(path);
  pass.failed = false;
  pass.crc = 0xFFFFFFFFu;
  pass.expected_crc = header.crc;
  ULONG action = 0;
  DosDelete(pass.temporary.c_str());
  if (DosOpen(pass.temporary.c_str(), &pass.file, &action, 0, FILE_NORMAL,
              OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
              OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
    return -1;
  return 0;
}

long write_entry(int, const void* data, std::size_t n) {
  ULONG written = 0;
  const APIRET rc = DosWrite(pass.file, data, static_cast<ULONG>(n), &written);
  pass.crc = ace::archive_crc(pass.crc, data, written);
  if (rc != NO_ERROR || written != n) pass.failed = true;
  return rc != NO_ERROR ? -static_cast<long>(rc) : static_cast<long>(written);
}

// The new bytes take the old file's place only when they are whole.
void close_entry(int) {
  DosClose(pass.file);
  const bool whole = !pass.failed && ExtractionStatus == kStatusOk && pass.crc == pass.expected_crc;
  if (whole) {
    DosDelete(pass.target.c_str());
    if (DosMove(pass.temporary.c_str(), pass.target.c_str()) == NO_ERROR) {
      pass.written.push_back(pass.target);
      return;
    }
  }
  DosDelete(pass.temporary.c_str());
}

// One pass over every installable package, with the section's destination as install_path
// and current directory (the driver stamps the times of a written file by its name).
void run_pass(const InstalledSection& section, const std::vector<std::string>* wanted,
              const char* user_dir) {
  pass = Pass();
  pass.section = &section;
  pass.wanted = wanted;
  set_path(install_path, section.destination);
  set_path(user_path, user_dir);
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
