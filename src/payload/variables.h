// Installer variables, the placeholders that stand for them, the boot drive and the store of
// named values that page scripts keep from page to page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>

namespace pmsfx {

// Paths are texts of at most 259 characters plus the terminator.
inline constexpr std::size_t kPathCapacity = 260;
// Expanded texts are cut at this many characters.
inline constexpr std::size_t kExpandLimit = 4095;

inline char install_path[kPathCapacity] = "";  // "%INSTALLPATH%"
inline char user_path[kPathCapacity] = "";     // "%USERPATH%"
inline char boot_drive[2] = "C";               // "%BOOTDRIVE%"

// Fixed paths; their first character becomes the boot drive letter at start.
inline char config_sys_path[] = "C:\\CONFIG.SYS";
inline char config_backup_path[] = "C:\\CONFIG.NST";
inline char install_log_path[] = "C:\\OS2\\INSTALL\\DODODI.LOG";

// Copies text into a path variable, cut to kPathCapacity - 1 characters.
void set_path(char (&path)[kPathCapacity], std::string_view text);

// Asks the system for the boot drive and writes its letter into boot_drive, the fixed paths
// and the first character of install_path (when install_path is not empty).
void detect_boot_drive();
// Warns on stderr when the boot drive has no folder for the install log (OS2\INSTALL), which
// an installation run needs; the run itself fails there as it always has. True when it is there.
bool check_install_log_folder();
// The same with a given letter ('A' + drive number - 1).
void apply_boot_drive(char letter);

// Every occurrence of token in text replaced by value, left to right, never rescanning a
// value; an empty token changes nothing. The result is cut at kExpandLimit characters.
std::string replace_all(std::string_view text, std::string_view token, std::string_view value);

// The five placeholders replaced, in the order "%INSTALLPATH%", "%BOOTDRIVE%", "%ANYSTRING%",
// "%USERPATH%", "%VERSION%" ("%ANYSTRING%" and "%VERSION%" stand for nothing).
std::string expand_placeholders(std::string_view text);

struct VariableEntry {
  std::string name;  // as first saved
  std::uint32_t length = 0;
  std::string value;  // length bytes
};

// Named values, oldest first; names compare ignoring ASCII letter case.
class VariableStore {
 public:
  // 1 when stored (a new entry or a replaced value), 0 when there is no memory.
  int var_save(std::string_view name, std::uint32_t length, const char* value);
  // The entry, or null. Valid until the entry is replaced or removed.
  const VariableEntry* var_find(std::string_view name) const;
  void var_remove(std::string_view name);
  void clear() { entries_.clear(); }
  const std::list<VariableEntry>& entries() const { return entries_; }

 private:
  std::list<VariableEntry> entries_;
};

inline VariableStore variable_store;

// The process-wide store.
inline int var_save(std::string_view name, std::uint32_t length, const char* value) {
  return variable_store.var_save(name, length, value);
}
inline const VariableEntry* var_find(std::string_view name) {
  return variable_store.var_find(name);
}
inline void var_remove(std::string_view name) { variable_store.var_remove(name); }

}  // namespace pmsfx
