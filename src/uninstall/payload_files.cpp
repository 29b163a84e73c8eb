#include "uninstall/payload_files.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "archive/ace_format.h"
#include "archive/extraction.h"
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

bool exists(const std::string& path) {
  FILESTATUS3 info;
  return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &info, sizeof info) == NO_ERROR;
}

std::string hidden_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('\\');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, start) + kOldPrefix + path.substr(start);
}

// One pass over the installable packages: every file entry is decoded and measured (its
// CRC and size), and the wanted ones are written where the section has them.
class PayloadPass : public ExtractionHost, public FileSink {
 public:
  PayloadPass(const InstalledSection& section, const std::vector<std::string>* wanted,
              std::string user_dir)
      : section_(section), wanted_(wanted), user_dir_(std::move(user_dir)) {}

  std::string user_path() override { return user_dir_; }

  FileSink* open_file(Extractor& x, const char* name, std::uint32_t attributes) override {
    if (attributes & FILE_DIRECTORY) return nullptr;
    x_ = &x;
    path_ = landing_path(name);
    if (path_.empty()) return nullptr;
    crc_ = 0xFFFFFFFFu;
    size_ = 0;
    failed_ = false;
    file_ = 0;
    if (is_wanted(path_) && !open_target()) return nullptr;
    return this;
  }

  long write(const void* data, std::size_t n) override {
    crc_ = ace::archive_crc(crc_, data, n);
    size_ += n;
    if (!file_) return static_cast<long>(n);
    ULONG written = 0;
    const APIRET rc = DosWrite(file_, data, static_cast<ULONG>(n), &written);
    if (rc != NO_ERROR || written != n) failed_ = true;
    return rc != NO_ERROR ? -static_cast<long>(rc) : static_cast<long>(written);
  }

  void close() override {
    // An error box (a CRC error among them) ends what counts as whole for the rest.
    const bool whole = !failed_ && x_->control().ok() && current_installation().state != 2;
    if (whole) files_.push_back({path_, ~crc_, size_});
    if (!file_) return;
    DosClose(file_);
    replacements_.back().whole = whole && installed_crc(path_) == ~crc_;
  }

  // A whole new file stays and its old copy goes; otherwise the old file comes back. Run
  // once the driver is done with a package: it deletes a failed entry's file by its name.
  void settle() {
    for (const Replacement& r : replacements_) {
      if (r.whole && exists(r.target)) {
        if (!r.old_copy.empty()) DosDelete(r.old_copy.c_str());
        written_.push_back(r.target);
        continue;
      }
      DosDelete(r.target.c_str());
      if (!r.old_copy.empty()) DosMove(r.old_copy.c_str(), r.target.c_str());
    }
    replacements_.clear();
  }

  // Every installable package, with the section's destination as install_path and current
  // directory (the driver stamps a written file's times by the name it was given).
  void run() {
    set_path(current_installation().install_path, section_.destination);
    if (wanted_ && !wanted_->empty()) enter_destination();
    EngineHold hold;
    Extractor engine{this};
    const int last = std::min(payload_header.package_count, 20);
    for (int i = 1; i < last && engine.control().ok(); ++i) {
      locate_package(i);
      engine.reset();
      engine.extract_package(nullptr);
      settle();
    }
  }

  const std::vector<PackagedFile>& files() const { return files_; }
  const std::vector<std::string>& written() const { return written_; }
  // The user path of the install, as the first USERDIR entry matched it; empty: none did.
  const std::string& found_user_dir() const { return found_user_dir_; }

 private:
  struct Replacement {
    std::string target, old_copy;
    bool whole = false;
  };

  // Where the entry name (after USERDIR replacement) lands for the section; empty when a
  // USERDIR entry matches none of its files.
  std::string landing_path(const char* name) {
    const std::size_t mark = std::strlen(kUserDirMark);
    if (strncasecmp(name, kUserDirMark, mark) != 0) return logged_path(name);
    const std::string tail = name + mark;
    for (const InstalledFile& file : section_.files) {
      if (!ends_with_nocase(file.path, tail)) continue;
      if (found_user_dir_.empty())
        found_user_dir_ = file.path.substr(0, file.path.size() - tail.size());
      return file.path;
    }
    return {};
  }

  bool is_wanted(const std::string& path) const {
    if (!wanted_) return false;
    for (const std::string& w : *wanted_)
      if (same_os2_path(w, path)) return true;
    return false;
  }

  // The CRC the log recorded for the file (the last line that names it), or the one just
  // decoded when it recorded none.
  std::uint32_t installed_crc(const std::string& path) const {
    std::uint32_t crc = ~crc_;
    for (const InstalledFile& f : section_.files)
      if (f.has_crc && same_os2_path(f.path, path)) crc = f.crc;
    return crc;
  }

  // The old file moved aside under its hidden name, the new one opened in its place.
  bool open_target() {
    make_parent_dirs(path_.c_str());
    Replacement replacement{path_, {}, false};
    if (exists(path_)) {
      replacement.old_copy = hidden_name(path_);
      DosDelete(replacement.old_copy.c_str());
      if (DosMove(path_.c_str(), replacement.old_copy.c_str()) != NO_ERROR) return false;
    }
    ULONG action = 0;
    const APIRET rc = DosOpen(path_.c_str(), &file_, &action, 0, FILE_NORMAL,
                              OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                              OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr);
    replacements_.push_back(std::move(replacement));
    if (rc == NO_ERROR) return true;
    file_ = 0;
    return false;
  }

  void enter_destination() {
    const std::string& d = section_.destination;
    make_parent_dirs((d + "\\x").c_str());
    if (d.size() >= 2 && d[1] == ':')
      DosSetDefaultDisk(static_cast<ULONG>((d[0] & ~0x20) - 'A' + 1));
    DosSetCurrentDir(d.c_str());
  }

  const InstalledSection& section_;
  const std::vector<std::string>* wanted_;
  std::string user_dir_;
  std::string found_user_dir_;
  Extractor* x_ = nullptr;
  std::string path_;
  HFILE file_ = 0;
  bool failed_ = false;
  std::uint32_t crc_ = 0xFFFFFFFFu;
  std::uint64_t size_ = 0;
  std::vector<PackagedFile> files_;
  std::vector<Replacement> replacements_;
  std::vector<std::string> written_;
};

}  // namespace

std::vector<PackagedFile> payload_files_for(const InstalledSection& section) {
  PayloadPass pass(section, nullptr, kUserDirMark);
  pass.run();
  return pass.files();
}

std::vector<std::string> restore_payload_files(const InstalledSection& section,
                                               const std::vector<std::string>& wanted) {
  // The index finds the user path of the install, so that USERDIR entries land (and get
  // their times) where the section has them.
  PayloadPass index(section, nullptr, kUserDirMark);
  index.run();
  const std::string user_dir =
      index.found_user_dir().empty() ? kUserDirMark : index.found_user_dir();
  PayloadPass pass(section, &wanted, user_dir);
  pass.run();
  return pass.written();
}

}  // namespace pmsfx
