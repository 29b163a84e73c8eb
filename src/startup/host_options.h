// Options for the host that runs the installer. The OS/2 program itself takes none; these
// say where the emulated drives live and how the program is shown or driven.
#pragma once

#include <string>

namespace pmsfx {

// Exit code for an unknown option or a bad option value (as sysexits' EX_USAGE).
inline constexpr int kUsageExitCode = 64;

enum class DisplayMode { headless, x11 };

// What the program does with the product it holds, when not an installation.
enum class Maintenance {
  none,       // the wizard
  installed,  // --installed: list what the install log knows
  verify,     // --verify [PATH]
  repair,     // --repair [PATH]
  uninstall,  // --uninstall [PATH]
};

struct HostOptions {
  std::string drives;      // "C=DIR,D=DIR"; empty: $PMSFX_DRIVES or the default sandbox
  std::string boot_drive;  // one letter; empty: $PMSFX_BOOT_DRIVE or C
  DisplayMode display = DisplayMode::headless;  // default x11 when DISPLAY is set
  std::string response_file;                    // unattended run from these steps
  std::string screenshots_dir;                  // PNG of each top-level window at each page and box
  bool list_objects = false;                    // print the Workplace Shell store and exit
  Maintenance maintenance = Maintenance::none;
  std::string
      maintenance_path;  // the destination --verify, --repair or --uninstall names; may be empty
  bool restart_device = false;  // make \DEV\DOS$ present
  bool no_run = false;          // inst_start goes on to its page, no run
  bool help = false;
  bool version = false;  // print the version texts and exit
};

// The options of this run, set once by the program's entry. Process-wide: they are the
// process's own command line, parsed before anything else runs and only read afterwards.
inline HostOptions host_options;

// Parses argv[1..] (both "--opt VALUE" and "--opt=VALUE"). display_env is $DISPLAY (may be
// null). False with a one-line cause in error for an unknown option, a missing or bad value.
bool parse_host_options(int argc, const char* const* argv, const char* display_env,
                        HostOptions& options, std::string& error);

// The --help text.
std::string host_usage(const char* program);

}  // namespace pmsfx
