/*
 * Looks for a control character first, then strips the absolute prefix and tests the name
 * component by component, returning the first fault found.
 */
#include "archive/entry_names.h"

#include "payload/record_text.h"

namespace pmsfx {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string entry_name_damage(std::string_view name) {
  const std::size_t control = record_break_in(name);
  if (control != std::string_view::npos)
    return "a control character (" +
           control_character_name(static_cast<unsigned char>(name[control])) + ")";
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':') rest.remove_prefix(2);
  // Only one separator goes: "//a" still begins with one, so its first component is empty and
  // refused.
  if (!rest.empty() && is_separator(rest.front())) rest.remove_prefix(1);
  for (;;) {
    std::size_t end = 0;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    const std::string_view part = rest.substr(0, end);
    if (part.empty()) return "an empty component";
    if (part == "..") return "a \"..\" component";
    if (end == rest.size()) return {};
    // For "a/" this leaves rest empty, so the next round refuses the trailing separator.
    rest.remove_prefix(end + 1);
  }
}

}  // namespace pmsfx
