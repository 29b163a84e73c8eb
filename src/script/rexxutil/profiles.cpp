// SysIni: the user and system profiles on the boot drive, or a profile file on the drives.
#include <string>
#include <vector>

#include "platform/cp/cp.h"
#include "script/rexxutil/profile_file.h"
#include "script/rexxutil/rexxutil_args.h"
#include "script/rexxutil/rexxutil_functions.h"

namespace pmsfx::rexxutil {
namespace {

constexpr const char kError[] = "ERROR:";

// The profile file an environment variable names, else the boot drive's \OS2\<name>.
std::string system_profile(const char* variable, const char* name) {
  PCSZ value = nullptr;
  if (DosScanEnv(variable, &value) == NO_ERROR && value && *value) return value;
  ULONG boot = 3;
  DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &boot, sizeof boot);
  return std::string(1, static_cast<char>('A' + boot - 1)) + ":\\OS2\\" + name;
}

// The files a SysIni call reads, in order; the first is the one it writes.
std::vector<std::string> profile_files(const std::string& ini) {
  std::string which = upper(ini);
  std::string user = system_profile("USER_INI", "OS2.INI");
  if (which == "USER") return {user};
  std::string system = system_profile("SYSTEM_INI", "OS2SYS.INI");
  if (which == "SYSTEM") return {system};
  if (which == "BOTH" || which.empty()) return {user, system};
  return {ini};
}

APIRET error_result(PRXSTRING result) {
  set_result(result, kError);
  return 0;
}

APIRET fill_stem(PRXSTRING result, const std::string& stem, const std::vector<std::string>& v) {
  for (size_t i = 0; i < v.size(); ++i) set_variable(stem + std::to_string(i + 1), v[i]);
  if (!set_variable(stem + "0", std::to_string(v.size()))) return kIncorrectCall;
  set_result_empty(result);
  return 0;
}

void add_once(std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (n == name) return;
  names.push_back(name);
}

}  // namespace

// SysIni([inifile,] app, key [, value | 'DELETE:']) and the forms with 'ALL:' and a stem:
//   SysIni(ini, 'ALL:', stem)         every application      -> ''
//   SysIni(ini, app, 'ALL:', stem)    the keys of app        -> ''
//   SysIni(ini, app [, 'DELETE:'])    removes app            -> ''
//   SysIni(ini, app, key, 'DELETE:')  removes the key        -> ''
//   SysIni(ini, app, key)             the value
//   SysIni(ini, app, key, value)      writes it              -> ''
// inifile: USER, SYSTEM, BOTH (the default: reads the user profile, then the system one;
// writes the user profile) or a profile file. Anything that fails gives 'ERROR:'.
PMSFX_REXXUTIL_HANDLER(SysIni) {
  // The profile may be left out (SysIni(, app, key)); the application may not.
  if (argc < 2 || argc > 5 || !given(argc, argv, 1)) return kIncorrectCall;
  std::vector<std::string> files = profile_files(script_text(argv[0]));
  std::string app = script_text(argv[1]);
  bool has_key = given(argc, argv, 2), has_value = given(argc, argv, 3);
  std::string key = has_key ? script_text(argv[2]) : "";
  std::string value = has_value ? script_text(argv[3]) : "";

  // A profile not made yet is an empty one (OS/2 makes it when it is opened).
  std::vector<Profile> read(files.size());
  for (size_t i = 0; i < files.size(); ++i)
    if (read_profile(files[i], read[i]) == ProfileRead::unreadable && i == 0)
      return error_result(result);

  if (upper(app) == "ALL:") {
    if (!has_key || argc > 3) return kIncorrectCall;
    std::vector<std::string> apps;
    for (const Profile& p : read)
      for (const ProfileApp& a : p.apps) add_once(apps, a.name);
    return fill_stem(result, stem_name(key), apps);
  }
  if (has_key && upper(key) == "ALL:") {
    if (!has_value || argc > 4) return kIncorrectCall;
    std::vector<std::string> keys;
    bool found = false;
    for (Profile& p : read)
      if (ProfileApp* a = p.app(app)) {
        found = true;
        for (const auto& [k, v] : a->keys) add_once(keys, k);
      }
    if (!found) return error_result(result);
    return fill_stem(result, stem_name(value), keys);
  }
  if (argc > 4) return kIncorrectCall;

  // SysIni(ini, app) with the key left out removes the application, as 'DELETE:' does.
  bool delete_app = !has_key || upper(key) == "DELETE:";
  if (delete_app && has_value) return kIncorrectCall;
  if (!delete_app && !has_value) {  // a query: the first profile that has the key
    for (const Profile& p : read)
      if (const std::string* v = p.value(app, key)) {
        set_result(result, *v);
        return 0;
      }
    return error_result(result);
  }
  // A change goes to the first profile; deletions also to the others that hold the name.
  bool deleting = delete_app || upper(value) == "DELETE:";
  bool done = false;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!deleting && i > 0) break;
    Profile& p = read[i];
    bool changed = delete_app ? p.remove_app(app)
                   : deleting ? p.remove_key(app, key)
                              : (p.set(app, key, value), true);
    if (!changed) continue;
    if (!write_profile(files[i], p)) return error_result(result);
    done = true;
  }
  if (!done) return error_result(result);
  set_result_empty(result);
  return 0;
}

}  // namespace pmsfx::rexxutil
