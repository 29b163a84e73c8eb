// The host side of the stand-in: which host folder each drive letter stands for, the boot
// drive, the default sandbox, the restart device and path look-ups for other layers.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/cp/cp_state.h"
#include "platform/cp/host_fs.h"

namespace pmsfx {
namespace {

using cp::state;
using cp::state_mutex;

// Accepts either case and returns the letter in upper case; on failure letter is left unset. The
// cast matters because toupper is undefined for negative char values.
bool drive_letter(char c, char& letter) {
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c < 'A' || c > 'Z') return false;
  letter = c;
  return true;
}

// The boot drive becomes current when the current drive is not mapped (else the first
// mapped drive does).
void choose_current_if_unmapped() {
  // The caller holds state_mutex. With no drive mapped at all, current keeps its old letter, so
  // users of current still have to check mapped.
  cp::State& s = state();
  if (s.drives[s.current - 'A'].mapped) return;
  if (s.drives[s.boot - 'A'].mapped) {
    s.current = s.boot;
    return;
  }
  for (int i = 0; i < 26; ++i)
    if (s.drives[i].mapped) {
      s.current = static_cast<char>('A' + i);
      return;
    }
}

// Every drive back at its root, the boot drive current (else the first mapped one).
void start_at_roots() {
  cp::State& s = state();
  for (cp::Drive& d : s.drives) d.cwd.clear();
  // The boot letter is set even when it is unmapped; the call below then moves current to the
  // first mapped drive, if there is one.
  s.current = s.boot;
  choose_current_if_unmapped();
}

// Replaces the whole map with folders (real paths, empty for an unmapped letter).
void install_map(const std::array<std::string, 26>& folders) {
  // One lock spans the whole exchange, so no other thread holding state_mutex sees a half-built
  // map. The folders must have been checked beforehand, since nothing here can fail.
  std::lock_guard lock(state_mutex());
  for (int i = 0; i < 26; ++i) {
    cp::Drive& d = state().drives[i];
    d = cp::Drive{};
    if (!folders[i].empty()) {
      d.mapped = true;
      d.root = folders[i];
    }
  }
  start_at_roots();
}

bool real_folder(const std::string& dir, std::string& real, std::string& error) {
  char buf[PATH_MAX];
  struct stat st;
  // The order matters: realpath fills buf before stat reads it, and an empty name stops before
  // either. Links and ".." are gone from the result, as Drive::root requires. On failure real is
  // untouched and error is set.
  if (dir.empty() || !::realpath(dir.c_str(), buf) || ::stat(buf, &st) != 0 ||
      !S_ISDIR(st.st_mode)) {
    error = "folder \"" + dir + "\" does not exist";
    return false;
  }
  real = buf;
  return true;
}

// mkdir -p through the choke point.
bool make_folders(const std::string& path, std::string& error) {
  std::string sofar;
  size_t pos = 0;
  while (pos != std::string::npos) {
    // Searching from pos + 1 steps over the slash just handled, a leading one included. "/a/b"
    // yields "/a", then the whole path once find returns npos and ends the loop.
    size_t next = path.find('/', pos + 1);
    sofar = path.substr(0, next);
    pos = next;
    if (sofar.empty()) continue;
    struct stat st;
    if (::stat(sofar.c_str(), &st) == 0) continue;
    // EEXIST counts as success because another process may create the folder between the stat and
    // this call.
    if (cp::host_mkdir(sofar) != 0 && errno != EEXIST) {
      error = "cannot create folder \"" + sofar + "\": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

// A few lines of a typical OS/2 Warp 4 CONFIG.SYS, for drive letter b.
std::string config_sys(char b) {
  const char* lines[] = {
      "IFS=@:\\OS2\\HPFS.IFS /CACHE:2048 /CRECL:4 /AUTOCHECK:@",
      "BUFFERS=90",
      "FILES=20",
      "PROTSHELL=@:\\OS2\\PMSHELL.EXE",
      "SET USER_INI=@:\\OS2\\OS2.INI",
      "SET SYSTEM_INI=@:\\OS2\\OS2SYS.INI",
      "SET OS2_SHELL=@:\\OS2\\CMD.EXE",
      "SET AUTOSTART=PROGRAMS,TASKLIST,FOLDERS,LAUNCHPAD",
      "SET RUNWORKPLACE=@:\\OS2\\PMSHELL.EXE",
      "SET COMSPEC=@:\\OS2\\CMD.EXE",
      "LIBPATH=.;@:\\OS2\\DLL;@:\\OS2\\MDOS;@:\\;@:\\OS2\\APPS\\DLL;",
      "SET PATH=@:\\OS2;@:\\OS2\\SYSTEM;@:\\OS2\\INSTALL;@:\\;@:\\OS2\\MDOS;@:\\OS2\\APPS;",
      "SET "
      "DPATH=@:\\OS2;@:\\OS2\\SYSTEM;@:\\OS2\\INSTALL;@:\\;@:\\OS2\\BITMAP;@:\\OS2\\MDOS;@:"
      "\\OS2\\APPS;",
      "SET HELP=@:\\OS2\\HELP;@:\\OS2\\HELP\\TUTORIAL;",
      "SET BOOKSHELF=@:\\OS2\\BOOK;",
      "PRIORITY_DISK_IO=YES",
      "COUNTRY=001,@:\\OS2\\SYSTEM\\COUNTRY.SYS",
      "CODEPAGE=437,850",
      "DEVINFO=KBD,US,@:\\OS2\\KEYBOARD.DCP",
      "BASEDEV=IBMKBD.SYS",
      "BASEDEV=IBM1S506.ADD",
      "DEVICE=@:\\OS2\\BOOT\\TESTCFG.SYS",
      "DEVICE=@:\\OS2\\BOOT\\DOS.SYS",
  };
  std::string text;
  for (const char* l : lines) {
    // Each "@" in the templates becomes the boot letter, so for D "@:\OS2" turns into "D:\OS2". A
    // template line therefore cannot contain a literal "@".
    for (const char* p = l; *p; ++p) text += *p == '@' ? b : *p;
    text += "\r\n";
  }
  return text;
}

}  // namespace

bool cp_map_drive(char letter, const std::string& host_dir, std::string& error) {
  char l;
  if (!drive_letter(letter, l)) {
    error = std::string("\"") + letter + "\" is no drive letter";
    return false;
  }
  std::string real;
  // The folder is checked before the lock is taken and before the drive is touched, so a failure
  // leaves the existing mapping in place.
  if (!real_folder(host_dir, real, error)) {
    error = std::string("drive ") + l + ": " + error;
    return false;
  }
  std::lock_guard lock(state_mutex());
  cp::Drive& d = state().drives[l - 'A'];
  d.mapped = true;
  d.root = real;
  d.cwd.clear();
  choose_current_if_unmapped();
  return true;
}

bool cp_set_drive_map(const std::string& spec, std::string& error) {
  // The items are gathered here and installed after the last one has passed, so an error anywhere
  // in spec leaves the current map unchanged.
  std::array<std::string, 26> folders;
  if (spec.empty()) {
    error = "empty drive map";
    return false;
  }
  size_t pos = 0;
  // With "C=/a,D=/b" the items end at 4 and 9; pos then becomes 10, past the size of 9, and the
  // loop stops. Using <= also catches a trailing comma: "C=/a," leaves pos at 5, equal to the
  // size, and the empty item is refused.
  while (pos <= spec.size()) {
    size_t end = spec.find(',', pos);
    if (end == std::string::npos) end = spec.size();
    std::string item = spec.substr(pos, end - pos);
    pos = end + 1;
    char l;
    if (item.size() < 3 || item[1] != '=' || !drive_letter(item[0], l)) {
      error = "drive map item \"" + item + "\" is not LETTER=FOLDER";
      return false;
    }
    // A non-empty folder marks the letter as taken. Letters are already in upper case, so
    // "c=/a,C=/b" is a duplicate too.
    if (!folders[l - 'A'].empty()) {
      error = std::string("drive ") + l + ": mapped twice";
      return false;
    }
    if (!real_folder(item.substr(2), folders[l - 'A'], error)) {
      error = std::string("drive ") + l + ": " + error;
      return false;
    }
  }
  install_map(folders);
  return true;
}

bool cp_set_boot_drive(char letter, std::string& error) {
  char l;
  if (!drive_letter(letter, l) || l < 'C') {
    error = std::string("boot drive \"") + letter + "\" is not a letter from C to Z";
    return false;
  }
  std::lock_guard lock(state_mutex());
  state().boot = l;
  // The new boot drive need not be mapped yet; cp_configure sets it before there is a map. Current
  // moves only if its own drive has no folder.
  choose_current_if_unmapped();
  return true;
}

char cp_boot_drive() {
  std::lock_guard lock(state_mutex());
  return state().boot;
}

std::string cp_drive_folder(char letter) {
  char l;
  if (!drive_letter(letter, l)) return {};
  std::lock_guard lock(state_mutex());
  const cp::Drive& d = state().drives[l - 'A'];
  return d.mapped ? d.root : std::string();
}

std::string cp_default_sandbox_root() {
  // An empty variable counts as unset here and below. With just HOME=/home/u the result is
  // "/home/u/.local/share/pmsfx/sandbox". The last resort carries the user id, so users sharing
  // /tmp get different folders.
  if (const char* s = std::getenv("PMSFX_SANDBOX"); s && *s) return s;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    return std::string(x) + "/pmsfx/sandbox";
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::string(h) + "/.local/share/pmsfx/sandbox";
  return "/tmp/pmsfx-sandbox-" + std::to_string(::getuid());
}

bool cp_populate_boot_drive(std::string& error) {
  // Must be called without state_mutex: this helper and the Dos calls below lock it themselves,
  // and std::mutex is not recursive.
  char b = cp_boot_drive();
  if (cp_drive_folder(b).empty()) {
    error = std::string("boot drive ") + b + ": is not mapped";
    return false;
  }
  // Parents come before children, because DosCreateDir does not create a missing parent.
  for (const char* dir : {"\\OS2", "\\OS2\\INSTALL", "\\TEMP"}) {
    std::string path = std::string{b, ':'} + dir;
    APIRET rc = DosCreateDir(path.c_str(), nullptr);
    FILESTATUS3 fs;
    // DosCreateDir also fails for a folder that exists already, so the failure counts only if the
    // path cannot be queried either. This lets the function run again on a filled sandbox.
    if (rc != NO_ERROR &&
        DosQueryPathInfo(path.c_str(), FIL_STANDARD, &fs, sizeof fs) != NO_ERROR) {
      error = "cannot create " + path;
      return false;
    }
  }
  std::string config = std::string{b, ':'} + "\\CONFIG.SYS";
  FILESTATUS3 fs;
  // An existing CONFIG.SYS is kept, along with any changes made to it.
  if (DosQueryPathInfo(config.c_str(), FIL_STANDARD, &fs, sizeof fs) == NO_ERROR) return true;
  std::FILE* f = cp_fopen(config.c_str(), "wb");
  std::string text = config_sys(b);
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Buffered data may reach the disk only at fclose, so its result decides success as much as that
  // of fwrite.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) error = "cannot write " + config;
  return ok;
}

bool cp_use_sandbox(const std::string& root, std::string& error) {
  char b = cp_boot_drive();
  std::string folder = root + "/" + b;
  std::array<std::string, 26> folders;
  // The folder has to exist before real_folder can resolve it. The map installed next holds the
  // boot drive alone; earlier mappings of other letters are dropped.
  if (!make_folders(folder, error) || !real_folder(folder, folders[b - 'A'], error)) return false;
  install_map(folders);
  return cp_populate_boot_drive(error);
}

bool cp_configure(const char* drives, const char* boot_drive, std::string& error) {
  if (!drives || !*drives) drives = std::getenv("PMSFX_DRIVES");
  if (!boot_drive || !*boot_drive) boot_drive = std::getenv("PMSFX_BOOT_DRIVE");
  // The boot letter is settled first, as the sandbox folder is named after it and a new map starts
  // on it. "D" and "D:" are accepted, "DD" is not.
  if (boot_drive && *boot_drive) {
    std::string b = boot_drive;
    if (b.size() > 2 || (b.size() == 2 && b[1] != ':')) {
      error = "boot drive \"" + b + "\" is not a letter from C to Z";
      return false;
    }
    if (!cp_set_boot_drive(b[0], error)) return false;
  }
  bool mapped = drives && *drives ? cp_set_drive_map(drives, error)
                                  : cp_use_sandbox(cp_default_sandbox_root(), error);
  if (!mapped) return false;
  // Values read earlier may come from another boot drive's CONFIG.SYS; clearing them makes the
  // next look-up read the new one.
  cp_env_reset();
  const char* fault = std::getenv("PMSFX_FAULT");
  return !fault || !*fault || cp_set_fault_setting(fault, error);
}

void cp_enable_restart_device(bool enabled) {
  std::lock_guard lock(state_mutex());
  state().restart_device = enabled;
}

void cp_reset() {
  {
    // This scope must end before cp_env_reset. Filling the environment holds its mutex and then
    // takes state_mutex through cp_boot_drive, so nesting the two the other way round could
    // deadlock.
    std::lock_guard lock(state_mutex());
    cp::State& s = state();
    for (cp::Drive& d : s.drives) d = cp::Drive{};
    s.boot = s.current = 'C';
    s.restart_device = false;
    s.hard_errors = FERR_ENABLEHARDERR;
    s.finds.clear();
  }
  cp_env_reset();  // outside the state lock: filling the environment reads CONFIG.SYS
}

APIRET cp_host_path(const char* os2_path, std::string& host_path) {
  std::lock_guard lock(state_mutex());
  cp::Resolved r;
  // The last component need not exist, so this also gives the host path for a file about to be
  // created. On an error host_path keeps its old value.
  if (APIRET rc = cp::resolve(os2_path, r)) return rc;
  host_path = r.host;
  return NO_ERROR;
}

APIRET cp_full_path(const char* os2_path, std::string& full_path) {
  std::lock_guard lock(state_mutex());
  cp::Resolved r;
  if (APIRET rc = cp::resolve(os2_path, r)) return rc;
  full_path = r.os2();
  return NO_ERROR;
}

}  // namespace pmsfx
