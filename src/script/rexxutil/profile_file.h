// Profiles (the OS/2 user and system profiles and profiles of programs), kept as text files
// of our own format on the drives:
//   PMSFX PROFILE 1
//   application<TAB>key<TAB>value
// one line per key, in the order the keys were first written, ended by CR LF. Backslash,
// tab, CR, LF and other control characters in a field are written as \\, \t, \r, \n and \xHH,
// so any bytes fit. Names are case-sensitive, as OS/2's are.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pmsfx::rexxutil {

struct ProfileApp {
  std::string name;
  std::vector<std::pair<std::string, std::string>> keys;
};

struct Profile {
  std::vector<ProfileApp> apps;

  ProfileApp* app(const std::string& name);
  const std::string* value(const std::string& app_name, const std::string& key) const;
  void set(const std::string& app_name, const std::string& key, const std::string& value);
  bool remove_key(const std::string& app_name, const std::string& key);
  bool remove_app(const std::string& app_name);
};

enum class ProfileRead { ok, missing, unreadable };

// Reads the profile at an OS/2 path. A file that is not in this format is unreadable (and
// is never written over).
ProfileRead read_profile(const std::string& path, Profile& profile);
// Rewrites the profile through a temporary file beside it, so a failed write leaves the old
// file whole. False when the folder is missing, the file is read-only or a write failed.
bool write_profile(const std::string& path, const Profile& profile);

}  // namespace pmsfx::rexxutil
