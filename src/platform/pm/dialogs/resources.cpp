// The table of dialog templates.
#include "platform/pm/dialogs/resources.h"

#include <mutex>
#include <unordered_map>

namespace pmsfx {
namespace {

struct TemplateTable {
  std::mutex m;
  std::unordered_map<USHORT, DialogTemplate> dialogs;
};

TemplateTable& table() {
  // Allocated once on first use and never deleted, so registrations and lookups made during static
  // initialization or program exit still find a live table.
  static auto* t = new TemplateTable;
  return *t;
}

}  // namespace

LONG pm_dialog_units_to_pixels_x(LONG units) { return units * 2; }
LONG pm_dialog_units_to_pixels_y(LONG units) { return units * 2; }

void pm_register_dialog_template(DialogTemplate dialog) {
  auto& t = table();
  std::lock_guard lock(t.m);
  USHORT id = dialog.id;
  t.dialogs[id] = std::move(dialog);
}

std::optional<DialogTemplate> pm_find_dialog_template(USHORT id) {
  auto& t = table();
  std::lock_guard lock(t.m);
  auto it = t.dialogs.find(id);
  if (it == t.dialogs.end()) return std::nullopt;
  // The copy is made while the lock is still held, so a later registration of the same id cannot
  // change what the caller received.
  return it->second;
}

}  // namespace pmsfx
