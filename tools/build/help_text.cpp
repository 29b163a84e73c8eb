/*
 * Holds the words the builder prints about itself: the general help, the help of one command and
 * the version report. The command texts sit in a map keyed by subcommand name, and command_help
 * looks them up there, while overall_help has its own short list of the same commands. Both kinds
 * of help end with the same exit code line. Only the version report looks at the system, since it
 * asks default_stub for a path and tests whether a file is there. The functions return text and
 * print nothing, which leaves the choice of stream to the caller.
 */
#include "help_text.h"

#include <filesystem>
#include <map>

#include "commands.h"
#include "pmsfx_build_info.h"

namespace pmsfx::build {

namespace {

// Shared by the general help and each command's help so the two cannot disagree. The values match
// those commands.h gives for fail (1) and usage_error (2), so a change there needs one here.
const char kExitCodes[] =
    "Exit codes: 0 done, 1 failed (the cause is one line on stderr), 2 bad usage.\n";

// The map is built on the first call and lives until the program ends, so references into it stay
// valid. These are plain strings: defaults and ranges quoted in them, such as the 1 to 64 threads
// of --jobs, are not tied to the code that applies them and have to be kept in step by hand. Each
// text ends with a single newline, which command_help relies on for its spacing. A new command
// needs an entry here and a line in overall_help.
const std::map<std::string, std::string>& command_texts() {
  static const std::map<std::string, std::string> texts = {
      {"build",
       "usage: pmsfx-build build PRODUCT.toml -o SETUP [--stub FILE] [--level fast|normal|best]\n"
       "                         [--jobs N] [--stored] [--no-check] [--strict]\n"
       "                         [--follow-symlinks] [-q]\n"
       "Makes an installer: the stub followed by the product's header and one ACE archive per\n"
       "package (package 0 from the pages folder, never solid; the others solid).\n"
       "\n"
       "  -o, --output SETUP  the installer to write (made executable)\n"
       "  --stub FILE         the stub to put in front (default: pmsfx-stub beside pmsfx-build,\n"
       "                      else the installed one; pmsfx-build --version names it)\n"
       "  --level LEVEL       fast, normal (default) or best compression\n"
       "  --jobs N            encode on N threads, packages and parts of packages at once (1\n"
       "                      to 64; default the processors available, at most 8); the\n"
       "                      installer is the same byte for byte whatever N is\n"
       "  --stored            store every file without compression\n"
       "  --no-check          build without checking the pages (REXX syntax, the pages and\n"
       "                      files their literals name)\n"
       "  --strict            a page or file named by a page that package 0 lacks fails the\n"
       "                      build (else a warning)\n"
       "  --follow-symlinks   take what symbolic links in the folders point to (else refused);\n"
       "                      each link followed is listed on stderr\n"
       "  -q, --quiet         no progress bar and no summary\n"},
      {"list",
       "usage: pmsfx-build list SETUP\n"
       "Prints the header fields, then each package with its entries, sizes and ratios.\n"},
      {"verify",
       "usage: pmsfx-build verify SETUP [-q]\n"
       "Decodes every entry of every package and checks every CRC and file count.\n"
       "\n"
       "  -q, --quiet         no progress bar and no summary\n"},
      {"extract",
       "usage: pmsfx-build extract SETUP -d DIR [-p N] [-q]\n"
       "Unpacks every package into DIR/0, DIR/1, ..., or with -p N package N into DIR.\n"
       "\n"
       "  -d DIR              the folder to unpack into\n"
       "  -p N                only package N (0 holds the pages)\n"
       "  -q, --quiet         no progress bar and no summary\n"},
      {"ace",
       "usage: pmsfx-build ace -o FILE.ace [--level LEVEL] [--jobs N] [--stored] [--separate]\n"
       "                       [--follow-symlinks] [-q] DIR...\n"
       "Packs the trees of the folders into one plain ACE archive.\n"
       "\n"
       "  -o FILE.ace         the archive to write\n"
       "  --level LEVEL       fast, normal (default) or best compression\n"
       "  --jobs N            encode on N threads (1 to 64; default the processors available,\n"
       "                      at most 8); the archive is the same byte for byte whatever N is\n"
       "  --stored            store every file without compression\n"
       "  --separate          compress each file on its own (not solid)\n"
       "  --follow-symlinks   take what symbolic links point to (else refused), listed on stderr\n"
       "  -q, --quiet         no progress bar and no summary\n"},
      {"preview",
       "usage: pmsfx-build preview SETUP -o DIR [--response FILE] [--with-run]\n"
       "Runs the installer headless on scratch drives, presses every page button it can reach\n"
       "(each page once) and writes a PNG of each page and dialog and index.html into DIR.\n"
       "\n"
       "  -o DIR              the folder for the pictures and index.html\n"
       "  --response FILE     its answer steps hold for every run, its other steps are applied\n"
       "                      on the page they belong to\n"
       "  --with-run          also follow the page named in inst_start, after the run\n"},
      {"unace",
       "usage: pmsfx-build unace FILE.ace -d DIR [-q]\n"
       "Unpacks a plain ACE archive into DIR.\n"
       "\n"
       "  -d DIR              the folder to unpack into\n"
       "  -q, --quiet         no progress bar and no summary\n"},
  };
  return texts;
}

}  // namespace

// The explicit std::string is needed because two character arrays cannot be added with +; the
// adjacent literals inside it are joined at compile time. The lone newline at the end of the
// literal leaves a blank line before the exit codes. The text is put together once, on the first
// call, and later calls return the same object.
const std::string& overall_help() {
  static const std::string text =
      std::string(
          "usage: pmsfx-build COMMAND [OPTIONS]\n"
          "\n"
          "Commands:\n"
          "  build PRODUCT.toml -o SETUP    make an installer from a product description\n"
          "  list SETUP                     header fields, packages and their entries\n"
          "  verify SETUP                   decode every entry and check every CRC\n"
          "  extract SETUP -d DIR           unpack the packages (-p N: only package N)\n"
          "  ace -o FILE.ace DIR...         pack folders into a plain ACE archive\n"
          "  unace FILE.ace -d DIR          unpack a plain ACE archive\n"
          "  preview SETUP -o DIR           a picture of every page the installer reaches\n"
          "\n"
          "Options:\n"
          "  COMMAND --help    the options of that command\n"
          "  --help            this text\n"
          "  --version         the version, the build type and the stub in use\n"
          "\n") +
      kExitCodes;
  return text;
}

// An unknown name gives an empty string, which no known command does, so a caller can use it to
// tell the two apart. The match is exact, including case.
std::string command_help(const std::string& command) {
  // find is used because the map is const, which rules out operator[], and because a miss must not
  // add an entry.
  auto found = command_texts().find(command);
  // The + binds tighter than ?:, so the blank line and the exit codes are added only to a text
  // that was found. For "list" the result is its two lines, an empty line and the exit codes.
  return found == command_texts().end() ? std::string() : found->second + "\n" + kExitCodes;
}

// The Regina and Cairo versions are fixed when the builder is compiled and are not read from the
// stub file, whereas the path on the last line is looked up on each call.
std::string builder_version_text() {
  std::error_code ec;
  const std::filesystem::path stub = default_stub();
  // The overload with an error code does not throw, so a stub that is absent or cannot be reached
  // gives false and the version text is still produced. Links are followed, so a link to a regular
  // file counts as present and a folder of that name does not.
  const bool present = std::filesystem::is_regular_file(stub, ec);
  // The two library version macros must expand to string literals, because they are joined to
  // their neighbours by adjacency and not by +. The parentheses around the ?: below keep the whole
  // sum from becoming its condition.
  return std::string("pmsfx-build ") + PMSFX_VERSION + " (" + PMSFX_BUILD_TYPE +
         " build)\n"
         "stub built with Regina " PMSFX_REGINA_BUILT_VERSION ", Cairo " PMSFX_CAIRO_BUILT_VERSION
         "\n"
         "stub: " +
         stub.string() + (present ? "" : " (missing: give one with --stub FILE)") + "\n";
}

}  // namespace pmsfx::build
