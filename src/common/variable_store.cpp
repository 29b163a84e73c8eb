/*
 * Keeps named values in a list searched from the oldest entry; a save under a matching name
 * replaces the value instead of adding a second entry. Lookup and removal can therefore stop at
 * the first match. An entry keeps the spelling of its first save.
 */
#include "common/variable_store.h"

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

int VariableStore::var_save(std::string_view name, std::uint32_t length, const char* value) {
  try {
    // Copied before the search, so that value may point into the entry being replaced and a failed
    // allocation leaves the old value in place. A null value is stored as empty, whatever length
    // says.
    std::string bytes(value ? value : "", value ? length : 0);
    for (VariableEntry& entry : entries_) {
      if (same_name(entry.name, name)) {
        entry.value = std::move(bytes);
        entry.length = static_cast<std::uint32_t>(entry.value.size());
        return 1;
      }
    }
    // Braces evaluate from left to right, so the size is read before the move empties bytes.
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
