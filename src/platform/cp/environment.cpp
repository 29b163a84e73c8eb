// The emulated OS/2 environment: CONFIG.SYS's SET lines, then the installer's TMP and TEMP.
// The host's environment is read for those two names only.
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/cp/cp.h"

namespace {

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

struct Environment {
  std::mutex mutex;
  bool filled = false;
  std::map<std::string, std::string> values;  // by upper-case name
  std::set<std::string> set_since_filled;     // names a program has set or removed
};

Environment& environment() {
  static Environment env;
  return env;
}

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The SET lines of the boot drive's CONFIG.SYS ("SET NAME=VALUE", any case; later lines win).
void read_config_sys(std::map<std::string, std::string>& values) {
  std::string path = std::string{pmsfx::cp_boot_drive(), ':'} + "\\CONFIG.SYS";
  std::FILE* f = pmsfx::cp_fopen(path.c_str(), "rb");
  if (!f) return;
  char line[1024];
  while (std::fgets(line, sizeof line, f)) {
    std::string text = trimmed(line);
    if (text.size() < 4 || upper(text.substr(0, 4)) != "SET ") continue;
    std::string assignment = trimmed(text.substr(4));
    size_t equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    std::string name = upper(trimmed(assignment.substr(0, equals)));
    std::string value = assignment.substr(equals + 1);
    if (value.empty())
      values.erase(name);
    else
      values[name] = value;
  }
  std::fclose(f);
}

// Callers hold the mutex.
std::map<std::string, std::string>& filled_values() {
  Environment& env = environment();
  if (!env.filled) {
    env.filled = true;
    env.values.clear();
    env.set_since_filled.clear();
    read_config_sys(env.values);
  }
  return env.values;
}

// The value of an upper-case name, or null. TMP and TEMP as given to the installer (the host
// variables of those names) come before CONFIG.SYS's, until a program sets them.
const char* lookup(const std::string& name) {
  auto& values = filled_values();
  if ((name == "TMP" || name == "TEMP") && !environment().set_since_filled.count(name))
    if (const char* given = std::getenv(name.c_str())) return given;  // set, even empty
  auto it = values.find(name);
  return it == values.end() ? nullptr : it->second.c_str();
}

}  // namespace

namespace pmsfx {

bool cp_env_get(const std::string& name, std::string& value) {
  std::lock_guard lock(environment().mutex);
  const char* found = lookup(upper(name));
  if (found) value = found;
  return found != nullptr;
}

void cp_env_set(const std::string& name, const std::string& value) {
  std::lock_guard lock(environment().mutex);
  auto& values = filled_values();
  environment().set_since_filled.insert(upper(name));
  if (value.empty())
    values.erase(upper(name));
  else
    values[upper(name)] = value;
}

std::vector<std::string> cp_env_list() {
  std::lock_guard lock(environment().mutex);
  std::map<std::string, std::string> all = filled_values();
  for (const char* name : {"TMP", "TEMP"}) {
    if (const char* value = lookup(name)) all[name] = value;
  }
  std::vector<std::string> lines;
  for (const auto& [name, value] : all) lines.push_back(name + "=" + value);
  return lines;
}

void cp_env_reset() {
  std::lock_guard lock(environment().mutex);
  environment().filled = false;
  environment().values.clear();
  environment().set_since_filled.clear();
}

}  // namespace pmsfx

APIRET APIENTRY DosScanEnv(PCSZ pszName, PCSZ* ppszValue) {
  if (!pszName || !ppszValue) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(environment().mutex);
  const char* found = lookup(upper(pszName));
  if (!found) return ERROR_ENVVAR_NOT_FOUND;
  *ppszValue = found;
  return NO_ERROR;
}
