// The full path that a log line names for an entry written through open_destination.
#include <cstring>
#include <string>

#include "install/destination.h"
#include "payload/variables.h"
#include "platform/cp/cp.h"

namespace pmsfx {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// "X:" and the current directory of drive letter, without a trailing backslash; empty when
// the drive is not mapped.
std::string current_directory_of(char letter) {
  const char upper = static_cast<char>(letter & ~0x20);
  if (upper < 'A' || upper > 'Z') return {};
  BYTE current[kPathCapacity * 2] = {};
  ULONG size = sizeof current;
  if (DosQueryCurrentDir(static_cast<ULONG>(upper - 'A' + 1), current, &size) != NO_ERROR)
    return {};
  std::string text{letter, ':'};
  if (current[0] != '\0') text += '\\' + std::string(reinterpret_cast<char*>(current));
  return text;
}

char current_drive_letter() {
  ULONG disk = 0, logical = 0;
  if (DosQueryCurrentDisk(&disk, &logical) != NO_ERROR || disk < 1 || disk > 26) return 0;
  return static_cast<char>('A' + disk - 1);
}

// base and the components of rest joined with single backslashes, "." components left out.
std::string join(std::string base, const char* rest) {
  while (!base.empty() && base.back() == '\\' && base.size() > 3) base.pop_back();
  base.reserve(base.size() + std::strlen(rest) + 1);
  for (const char* c = rest; *c;) {
    const char* end = c;
    while (*end && !is_separator(*end)) ++end;
    const std::size_t n = static_cast<std::size_t>(end - c);
    if (n != 0 && !(n == 1 && *c == '.')) {
      if (base.empty() || base.back() != '\\') base += '\\';
      base.append(c, n);
    }
    c = *end ? end + 1 : end;
  }
  return base;
}

}  // namespace

std::string logged_path(const char* name) {
  const bool drive = std::strlen(name) >= 2 && name[1] == ':';
  if (drive && is_separator(name[2])) return join(std::string{name[0], ':', '\\'}, name + 3);
  if (drive) {
    std::string base = current_directory_of(name[0]);
    return base.empty() ? std::string(name) : join(base, name + 2);
  }
  if (is_separator(name[0])) {
    const char letter = current_drive_letter();
    if (letter) return join(std::string{letter, ':', '\\'}, name + 1);
  }
  return join(current_installation().install_path, name);
}

}  // namespace pmsfx
