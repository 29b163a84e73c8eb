/*
 * Turns the command line into a HostOptions and supplies the usage text. parse_host_options walks
 * the arguments once from left to right: each is split into a name and an optional inline value,
 * then a chain of comparisons picks the option, and small lambdas take or refuse its value. They
 * share the loop index, so a value in the next argument is consumed with its option. The first
 * error stops the walk with a message in error.
 */
#include "startup/host_options.h"

#include <cctype>
#include <cstring>

namespace pmsfx {
namespace {

bool valid_letter(const std::string& value) {
  // One letter exactly, so "C:" is refused; the letter's case is kept as typed.
  return value.size() == 1 && std::isalpha(static_cast<unsigned char>(value[0]));
}

}  // namespace

bool parse_host_options(int argc, const char* const* argv, const char* display_env,
                        HostOptions& options, std::string& error) {
  // Options start from their defaults whatever the caller passed in. After a false return they may
  // be partly filled, so they should be used only on true.
  options = HostOptions{};
  // Only the default; a --display option replaces it further down.
  options.display = display_env && *display_env ? DisplayMode::x11 : DisplayMode::headless;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string name = arg, value;
    bool inline_value = false;
    // The split is at the first '=', so "--drives=C=/a,D=/b" gives the name "--drives" and the
    // value "C=/a,D=/b".
    if (std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inline_value = true;
    }
    auto take_value = [&](std::string& target) {
      if (!inline_value) {
        if (i + 1 >= argc) {
          error = "option " + name + " needs a value";
          return false;
        }
        // The next argument is taken even when it starts with a dash: "--response --help" names a
        // file "--help" and shows no help.
        value = argv[++i];
      }
      if (value.empty()) {
        error = "option " + name + " needs a value";
        return false;
      }
      target = value;
      return true;
    };
    // "--opt=VALUE", or "--opt VALUE" when the next argument is no option; else empty.
    auto take_optional_value = [&](std::string& target) {
      // In "--verify --no-run" the path stays empty and --no-run is parsed on the next turn. A
      // path that starts with a dash has to be given as "--verify=-dir".
      if (!inline_value && i + 1 < argc && argv[i + 1][0] != '-') value = argv[++i];
      target = value;
      return true;
    };
    auto maintenance = [&](Maintenance what) {
      // Repeating the same maintenance option is accepted; two different ones are an error.
      if (options.maintenance != Maintenance::none && options.maintenance != what) {
        error = "option " + name +
                " cannot be combined with another of --installed, --verify, "
                "--repair and --uninstall";
        return false;
      }
      options.maintenance = what;
      return true;
    };
    auto no_value = [&](bool& flag) {
      if (inline_value) {
        error = "option " + name + " takes no value";
        return false;
      }
      flag = true;
      return true;
    };
    bool ok;
    if (name == "--drives") {
      ok = take_value(options.drives);
    } else if (name == "--boot-drive") {
      ok = take_value(options.boot_drive);
      if (ok && !valid_letter(options.boot_drive)) {
        error = "--boot-drive needs a drive letter, not \"" + options.boot_drive + "\"";
        ok = false;
      }
    } else if (name == "--display") {
      std::string mode;
      ok = take_value(mode);
      if (ok && mode == "headless") {
        options.display = DisplayMode::headless;
      } else if (ok && mode == "x11") {
        options.display = DisplayMode::x11;
      } else if (ok) {
        error = "--display must be headless or x11, not \"" + mode + "\"";
        ok = false;
      }
    } else if (name == "--response") {
      ok = take_value(options.response_file);
    } else if (name == "--screenshots") {
      ok = take_value(options.screenshots_dir);
    } else if (name == "--list-objects") {
      ok = no_value(options.list_objects);
    } else if (name == "--installed") {
      // The flag is thrown away, since the maintenance value alone records the request. no_value
      // runs first, so "--installed=x" fails before maintenance is set.
      bool flag = false;
      ok = no_value(flag) && maintenance(Maintenance::installed);
    } else if (name == "--verify") {
      // The conflict check comes first, so a clashing option fails before it consumes a path. The
      // three options share maintenance_path, and a repeat without a path empties it again.
      ok = maintenance(Maintenance::verify) && take_optional_value(options.maintenance_path);
    } else if (name == "--repair") {
      ok = maintenance(Maintenance::repair) && take_optional_value(options.maintenance_path);
    } else if (name == "--uninstall") {
      ok = maintenance(Maintenance::uninstall) && take_optional_value(options.maintenance_path);
    } else if (name == "--restart-device") {
      ok = no_value(options.restart_device);
    } else if (name == "--no-run") {
      ok = no_value(options.no_run);
    } else if (name == "--help" || name == "-h") {
      ok = no_value(options.help);
    } else if (name == "--version") {
      ok = no_value(options.version);
    } else {
      // Plain words end up here too, as there are no positional arguments. The message shows arg,
      // not name, to include any "=value" part.
      error = "unknown option " + arg + " (see --help)";
      ok = false;
    }
    if (!ok) return false;
  }
  return true;
}

std::string host_usage(const char* program) {
  std::string usage = "Usage: ";
  // A null or empty program name falls back to a fixed one.
  usage += program && *program ? program : "pmsfx-stub";
  // In a raw string the backslashes of \DEV\DOS$ need no escaping, and line breaks and indentation
  // are printed as they stand. The text starts right after the parenthesis to continue the
  // "Usage:" line. Keep it in step with the option chain in parse_host_options, as nothing ties
  // the two together.
  usage += R"( [OPTION...]
An OS/2 installer: finds the payload appended to its own file and runs its wizard pages
on emulated OS/2 drives.

Options (all optional):
  --drives C=DIR,D=DIR   host folders of the drives (or $PMSFX_DRIVES); without a map a
                         sandbox with a minimal boot drive is used (or $PMSFX_SANDBOX)
  --boot-drive LETTER    the boot drive (or $PMSFX_BOOT_DRIVE; default C)
  --display MODE         headless or x11 (default x11 when $DISPLAY is set)
  --response FILE        run unattended, answering from the steps in FILE
  --screenshots DIR      save a PNG of every top-level window at each page and box
  --list-objects         print the desktop objects of the drives (tab-separated: id,
                         class, title, location, setup string) and exit
  --installed            list what the boot drive's install log knows and exit
  --verify [PATH]        check the installed product (in PATH); exit 0 when all is there
  --repair [PATH]        put back its missing and changed files, then verify
  --uninstall [PATH]     remove the installed product (in PATH) and exit
  --restart-device       make \DEV\DOS$ present, so a restart request ends the program
  --no-run               inst_start starts no installation run: the page it names
                         follows at once (for previews of the pages)
  --help                 show this text and exit
  --version              show the version, the build type and the Regina and Cairo
                         versions, and exit

Exit codes: 0 done, 1 own file unreadable or installation failed, 2 payload header or
package missing, 3 payload header incomplete, 4 unanswered question in a response run or
a headless run that can go no further, 5 restart requested, 64 bad option, 128+N ended by
signal N; --verify, --repair, --uninstall: 1 something differs, not installed or not
all removed, 4 name a PATH.
)";
  return usage;
}

}  // namespace pmsfx
