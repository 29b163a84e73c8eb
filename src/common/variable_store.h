// The store of named values that page scripts keep from page to page.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

namespace pmsfx {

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

}  // namespace pmsfx
