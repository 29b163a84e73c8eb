// pmsfx-build: makes installers from a product description, and lists, verifies and
// extracts them; packs and unpacks plain ACE archives.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "preview.h"

namespace {

const char kHelp[] =
    "usage: pmsfx-build COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  build PRODUCT.toml -o SETUP [--stub FILE] [--level fast|normal|best] [--stored] [-q]\n"
    "        [--no-check] [--strict] [--follow-symlinks]\n"
    "        make an installer: the stub (default: pmsfx-stub beside pmsfx-build) followed by\n"
    "        the product's header and one archive per package\n"
    "  list SETUP                     header fields, packages and their entries\n"
    "  verify SETUP [-q]              decode every entry and check every CRC\n"
    "  extract SETUP [-p N] -d DIR    unpack package N into DIR, or every package into DIR/N\n"
    "  ace -o FILE.ace [--level L] [--stored] [--separate] [--follow-symlinks] DIR...\n"
    "                                 pack the trees of the folders into a plain ACE archive\n"
    "                                 (solid unless --separate)\n"
    "  unace FILE.ace -d DIR          unpack a plain ACE archive\n"
    "  preview SETUP -o DIR [--response FILE] [--with-run]\n"
    "        run the installer headless on scratch drives, press every page button it can\n"
    "        reach (each page once) and write a PNG of each page and dialog and index.html\n"
    "\n"
    "Options:\n"
    "  --level   fast, normal (default) or best compression\n"
    "  --stored  store every file without compression\n"
    "  -q        no progress bar and no summary\n"
    "  --no-check         build without checking the pages (REXX syntax, the pages and files\n"
    "                     their literals name)\n"
    "  --strict           a page or file named by a page that package 0 lacks fails the build\n"
    "                     (else a warning)\n"
    "  --follow-symlinks  take what symbolic links in the folders point to (else refused);\n"
    "                     each link followed is listed on stderr\n"
    "  --help    this text\n"
    "\n"
    "Errors go to stderr as one line; the exit code is 1 for failures, 2 for usage errors.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace pmsfx::build;
  if (argc < 2) return usage_error("no command given");
  std::string command = argv[1];
  Args args(argv + 2, argv + argc);
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
  }
  if (command == "build") return cmd_build(args);
  if (command == "list") return cmd_list(args);
  if (command == "verify") return cmd_verify(args);
  if (command == "extract") return cmd_extract(args);
  if (command == "ace") return cmd_ace(args);
  if (command == "unace") return cmd_unace(args);
  if (command == "preview") return cmd_preview(args);
  return usage_error("unknown command \"" + command + "\"");
}
