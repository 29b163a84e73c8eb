/*
 * Fills the installation's path buffers and expands placeholders, each pass of replace_all working
 * on the result of the one before.
 */
#include "payload/variables.h"

#include <cstring>

namespace pmsfx {

void set_path(char (&path)[kPathCapacity], std::string_view text) {
  std::size_t n = text.size() < kPathCapacity - 1 ? text.size() : kPathCapacity - 1;
  // memmove allows text to be a part of path itself.
  std::memmove(path, text.data(), n);
  path[n] = '\0';
}

void apply_boot_drive(Installation& installation, char letter) {
  installation.boot_drive[0] = letter;
  installation.boot_drive[1] = '\0';
  installation.config_sys_path[0] = letter;
  installation.config_backup_path[0] = letter;
  installation.install_log_path[0] = letter;
  // An empty path has to stay empty, as a letter would replace its terminator.
  if (installation.install_path[0] != '\0') installation.install_path[0] = letter;
}

std::string replace_all(std::string_view text, std::string_view token, std::string_view value) {
  std::string result;
  result.reserve(text.size() < kExpandLimit ? text.size() : kExpandLimit);
  std::size_t i = 0;
  while (i < text.size() && result.size() < kExpandLimit) {
    if (!token.empty() && text.compare(i, token.size(), token) == 0) {
      // The value is clipped to the room left: at 4090 characters, only 5 of a 10-character value
      // are added.
      result.append(value.substr(0, kExpandLimit - result.size()));
      i += token.size();
    } else {
      result.push_back(text[i++]);
    }
  }
  return result;
}

std::string expand_placeholders(std::string_view text) {
  std::string result = replace_all(text, "%INSTALLPATH%", current_installation().install_path);
  // This pass also sees the inserted install path, so a "%BOOTDRIVE%" inside it is expanded too.
  result = replace_all(result, "%BOOTDRIVE%", current_installation().boot_drive);
  result = replace_all(result, "%ANYSTRING%", "");
  result = replace_all(result, "%USERPATH%", current_installation().user_path);
  return replace_all(result, "%VERSION%", "");
}

}  // namespace pmsfx
