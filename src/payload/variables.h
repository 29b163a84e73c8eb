// Installer variables, the placeholders that stand for them, the boot drive and the store of
// named values that page scripts keep from page to page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/installation.h"

namespace pmsfx {

// Expanded texts are cut at this many characters.
inline constexpr std::size_t kExpandLimit = 4095;

// Copies text into a path variable, cut to kPathCapacity - 1 characters.
void set_path(char (&path)[kPathCapacity], std::string_view text);

// Asks the system for the boot drive and writes its letter into boot_drive, the fixed paths
// and the first character of install_path (when install_path is not empty).
void detect_boot_drive(Installation& installation);
// Warns on stderr when the boot drive has no folder for the install log (OS2\INSTALL), which
// an installation run needs; the run itself fails there as it always has. True when it is there.
bool check_install_log_folder(const Installation& installation);
// The same with a given letter ('A' + drive number - 1).
void apply_boot_drive(Installation& installation, char letter);

// Every occurrence of token in text replaced by value, left to right, never rescanning a
// value; an empty token changes nothing. The result is cut at kExpandLimit characters.
std::string replace_all(std::string_view text, std::string_view token, std::string_view value);

// The five placeholders replaced, in the order "%INSTALLPATH%", "%BOOTDRIVE%", "%ANYSTRING%",
// "%USERPATH%", "%VERSION%" ("%ANYSTRING%" and "%VERSION%" stand for nothing).
std::string expand_placeholders(std::string_view text);

// The current installation's store, for the pages' functions.
inline int var_save(std::string_view name, std::uint32_t length, const char* value) {
  return current_installation().variables.var_save(name, length, value);
}
inline const VariableEntry* var_find(std::string_view name) {
  return current_installation().variables.var_find(name);
}
inline void var_remove(std::string_view name) { current_installation().variables.var_remove(name); }

}  // namespace pmsfx
