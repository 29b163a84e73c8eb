// The emulated OS/2 environment: CONFIG.SYS's SET lines, then the installer's TMP and TEMP.
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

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
    read_config_sys(env.values);
    // The installer's own options: TMP and TEMP as the user gave them.
    for (const char* name : {"TMP", "TEMP"})
      if (const char* value = std::getenv(name); value && *value) env.values[name] = value;
  }
  return env.values;
}

}  // namespace

namespace pmsfx {

bool cp_env_get(const std::string& name, std::string& value) {
  std::lock_guard lock(environment().mutex);
  auto& values = filled_values();
  auto it = values.find(upper(name));
  if (it == values.end()) return false;
  value = it->second;
  return true;
}

void cp_env_set(const std::string& name, const std::string& value) {
  std::lock_guard lock(environment().mutex);
  auto& values = filled_values();
  if (value.empty())
    values.erase(upper(name));
  else
    values[upper(name)] = value;
}

void cp_env_reset() {
  std::lock_guard lock(environment().mutex);
  environment().filled = false;
  environment().values.clear();
}

}  // namespace pmsfx

APIRET APIENTRY DosScanEnv(PCSZ pszName, PCSZ* ppszValue) {
  if (!pszName || !ppszValue) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(environment().mutex);
  auto& values = filled_values();
  auto it = values.find(upper(pszName));
  if (it == values.end()) return ERROR_ENVVAR_NOT_FOUND;
  *ppszValue = it->second.c_str();
  return NO_ERROR;
}
