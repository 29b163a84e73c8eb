// What an installer does for a product that is already installed, from the boot drive's
// install log and its own payload: listing what is installed, verifying and repairing.
#pragma once

#include <cstdio>

namespace pmsfx {

// Exit codes of --verify and --repair besides 0 (nothing differs): 1 something differs, or
// the product is not installed (there, or at all); 4 more than one destination holds it and
// none was named (as for any question a headless run cannot answer).
inline constexpr int kVerifyDiffers = 1;
inline constexpr int kVerifyAmbiguous = 4;

// One line per installation section of the log at log_path, in log order, tab-separated:
// name, version, destination, number of files, state ("installed", "removed after a
// failure", "failed and kept", "uninstalled"). Returns 0.
int list_installed_products(std::FILE* out, const char* log_path);

// The product this installer holds: its name (matched exactly) and version.
struct Product {
  const char* name;
  const char* version;
};

// The product at destination (empty: the one destination that holds it): what differs goes
// to out, one line each, then a summary line. Returns 0 when nothing differs.
int verify_installed_product(std::FILE* out, const Product& product, const char* destination);

// The same, after putting back the missing and changed files from the payload when it holds
// the installed version: a changed file only when the overwrite question says Yes or All
// (Cancel: nothing is put back). Returns 0 when nothing differs afterwards.
int repair_installed_product(std::FILE* out, const Product& product, const char* destination);

}  // namespace pmsfx
