#include "payload/variables.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace pmsfx {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

void set_path(char (&path)[kPathCapacity], std::string_view text) {
  std::size_t n = text.size() < kPathCapacity - 1 ? text.size() : kPathCapacity - 1;
  std::memmove(path, text.data(), n);
  path[n] = '\0';
}

void apply_boot_drive(char letter) {
  boot_drive[0] = letter;
  boot_drive[1] = '\0';
  config_sys_path[0] = letter;
  config_backup_path[0] = letter;
  install_log_path[0] = letter;
  if (install_path[0] != '\0') install_path[0] = letter;
}

std::string replace_all(std::string_view text, std::string_view token, std::string_view value) {
  std::string result;
  result.reserve(text.size() < kExpandLimit ? text.size() : kExpandLimit);
  std::size_t i = 0;
  while (i < text.size() && result.size() < kExpandLimit) {
    if (!token.empty() && text.compare(i, token.size(), token) == 0) {
      result.append(value.substr(0, kExpandLimit - result.size()));
      i += token.size();
    } else {
      result.push_back(text[i++]);
    }
  }
  return result;
}

std::string expand_placeholders(std::string_view text) {
  std::string result = replace_all(text, "%INSTALLPATH%", install_path);
  result = replace_all(result, "%BOOTDRIVE%", boot_drive);
  result = replace_all(result, "%ANYSTRING%", "");
  result = replace_all(result, "%USERPATH%", user_path);
  return replace_all(result, "%VERSION%", "");
}

int VariableStore::var_save(std::string_view name, std::uint32_t length, const char* value) {
  try {
    std::string bytes(value ? value : "", value ? length : 0);
    for (VariableEntry& entry : entries_) {
      if (same_name(entry.name, name)) {
        entry.value = std::move(bytes);
        entry.length = static_cast<std::uint32_t>(entry.value.size());
        return 1;
      }
    }
    entries_.push_back(VariableEntry{std::string(name), static_cast<std::uint32_t>(bytes.size()),
                                     std::move(bytes)});
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  } catch (const std::length_error&) {
    return 0;
  }
}

const VariableEntry* VariableStore::var_find(std::string_view name) const {
  for (const VariableEntry& entry : entries_) {
    if (same_name(entry.name, name)) return &entry;
  }
  return nullptr;
}

void VariableStore::var_remove(std::string_view name) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (same_name(it->name, name)) {
      entries_.erase(it);
      return;
    }
  }
}

}  // namespace pmsfx
