/*
 * Helpers that RexxUtil handlers use to check and convert arguments and to write REXX variables
 * back. Text comes in through script_text, so an omitted argument reads as empty text. stem_name
 * yields an upper-case prefix ending in a dot; with a tail such as "3" appended, it is a name
 * set_variable can take.
 */
#include "script/rexxutil/rexxutil_args.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace pmsfx::rexxutil {

bool arguments_ok(ULONG argc, const RXSTRING* argv, ULONG min, ULONG max) {
  if (argc < min || argc > max) return false;
  for (ULONG i = 0; i < min; ++i)
    if (!given(argc, argv, i)) return false;
  return true;
}

bool whole_number(const RXSTRING& arg, long& value) {
  std::string text = script_text(arg);
  size_t start = text.find_first_not_of(" \t");
  size_t end = text.find_last_not_of(" \t");
  if (start == std::string::npos) return false;
  text = text.substr(start, end - start + 1);
  char* stop = nullptr;
  // strtol sets errno on overflow but does not clear it, so it is zeroed first. stop must reach
  // the end: " 12 " gives 12, "12a" fails though value is already 12.
  errno = 0;
  value = std::strtol(text.c_str(), &stop, 10);
  return errno == 0 && stop && *stop == '\0' && !text.empty() &&
         std::isdigit(static_cast<unsigned char>(text.back()));
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string stem_name(std::string_view text) {
  std::string s = upper(text);
  size_t start = s.find_first_not_of(" \t");
  size_t end = s.find_last_not_of(" \t");
  s = start == std::string::npos ? "" : s.substr(start, end - start + 1);
  if (s.empty() || s.back() != '.') s += '.';
  return s;
}

bool set_variable(const std::string& name, std::string_view value) {
  SHVBLOCK block{};
  block.shvnext = nullptr;
  MAKERXSTRING(block.shvname, const_cast<char*>(name.data()), name.size());
  MAKERXSTRING(block.shvvalue, const_cast<char*>(value.data()), value.size());
  block.shvcode = RXSHV_SYSET;
  RexxVariablePool(&block);
  // Setting a new variable raises a flag of its own, which is no failure, so only the bad-name and
  // memory bits count.
  return (block.shvret & (RXSHV_BADN | RXSHV_MEMFL)) == 0;
}

}  // namespace pmsfx::rexxutil
