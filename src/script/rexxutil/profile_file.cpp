/*
 * Keeps settings as applications with keys and values in memory, and stores them as a text file.
 * After a header line, each key takes one line of three tab-separated fields: application, key and
 * value. read_profile splits the lines, undoes the escapes with decoded and fills the Profile
 * through set; write_profile goes the other way through encoded. Changes to a Profile reach the
 * disk only when write_profile writes the whole of it again. Names are compared exactly, case
 * included.
 */
#include "script/rexxutil/profile_file.h"

#include <cstdio>
#include <cstdlib>

#include "platform/cp/cp.h"

namespace pmsfx::rexxutil {
namespace {

// read_profile refuses a non-empty file whose first line differs from this, so changing the text
// makes existing files unreadable.
constexpr const char kHeader[] = "PMSFX PROFILE 1";

// Tabs and line ends separate fields and lines in the file, so they may not appear raw inside a
// field; the backslash is doubled because it starts an escape.
std::string encoded(const std::string& field) {
  std::string out;
  // As unsigned char, bytes from 0x80 up do not turn negative where char is signed, so they miss
  // the control character test and are kept as they are.
  for (unsigned char c : field) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      // Room for four characters and the terminating null, as in "\x1B".
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Reverses encoded. On false, out may hold the part decoded so far.
bool decoded(const std::string& field, std::string& out) {
  out.clear();
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    // A backslash as the last character has nothing to escape.
    if (++i == field.size()) return false;
    switch (field[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 'x': {
        // The index is on the 'x', so i + 1 is at most the size, which substr accepts; a cut-off
        // escape then shows as fewer than two characters.
        std::string hex = field.substr(i + 1, 2);
        char* end = nullptr;
        long v = std::strtol(hex.c_str(), &end, 16);
        if (hex.size() != 2 || !end || *end) return false;
        out += static_cast<char>(v);
        // Skips the two digits; the loop's own step moves on from the last one.
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

// The pointer goes into the apps vector, so adding or removing an application can invalidate it.
ProfileApp* Profile::app(const std::string& name) {
  for (ProfileApp& a : apps)
    if (a.name == name) return &a;
  return nullptr;
}

// Null means that there is no such key, which keeps it apart from a key with an empty value.
const std::string* Profile::value(const std::string& app_name, const std::string& key) const {
  for (const ProfileApp& a : apps)
    if (a.name == app_name)
      for (const auto& [k, v] : a.keys)
        if (k == key) return &v;
  return nullptr;
}

// An existing key keeps its place and gets the new value; new keys and applications go to the end.
void Profile::set(const std::string& app_name, const std::string& key, const std::string& value) {
  ProfileApp* a = app(app_name);
  if (!a) {
    apps.push_back({app_name, {}});
    // Taken after push_back, which may move the elements.
    a = &apps.back();
  }
  for (auto& [k, v] : a->keys)
    if (k == key) {
      v = value;
      return;
    }
  a->keys.emplace_back(key, value);
}

bool Profile::remove_key(const std::string& app_name, const std::string& key) {
  ProfileApp* a = app(app_name);
  if (!a) return false;
  for (size_t i = 0; i < a->keys.size(); ++i) {
    if (a->keys[i].first != key) continue;
    a->keys.erase(a->keys.begin() + static_cast<long>(i));
    // This erases the element a points to, so a must not be used afterwards.
    if (a->keys.empty()) remove_app(app_name);  // an application without keys is gone
    return true;
  }
  return false;
}

bool Profile::remove_app(const std::string& app_name) {
  for (size_t i = 0; i < apps.size(); ++i) {
    if (apps[i].name != app_name) continue;
    apps.erase(apps.begin() + static_cast<long>(i));
    return true;
  }
  return false;
}

// The old content is dropped first, whatever the outcome. After unreadable, the profile may hold
// the lines read before the bad one.
ProfileRead read_profile(const std::string& path, Profile& profile) {
  profile.apps.clear();
  FILESTATUS3 fs;
  APIRET rc = DosQueryPathInfo(path.c_str(), FIL_STANDARD, &fs, sizeof fs);
  if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) return ProfileRead::missing;
  if (rc != NO_ERROR || (fs.attrFile & FILE_DIRECTORY)) return ProfileRead::unreadable;
  std::FILE* f = cp_fopen(path.c_str(), "rb");
  if (!f) return ProfileRead::unreadable;
  std::string text;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  // Asked before fclose, after which the stream may not be used.
  bool failed = std::ferror(f);
  std::fclose(f);
  if (failed) return ProfileRead::unreadable;
  if (text.empty()) return ProfileRead::ok;  // an empty file is an empty profile

  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  if (lines.empty() || lines[0] != kHeader) return ProfileRead::unreadable;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    size_t tab1 = lines[i].find('\t');
    // A line without a first tab passes npos on, so the next test refuses it as well.
    size_t tab2 = tab1 == std::string::npos ? tab1 : lines[i].find('\t', tab1 + 1);
    if (tab2 == std::string::npos || lines[i].find('\t', tab2 + 1) != std::string::npos)
      return ProfileRead::unreadable;
    std::string app, key, value;
    // The value may be empty, the application and key may not.
    if (!decoded(lines[i].substr(0, tab1), app) ||
        !decoded(lines[i].substr(tab1 + 1, tab2 - tab1 - 1), key) ||
        !decoded(lines[i].substr(tab2 + 1), value) || app.empty() || key.empty())
      return ProfileRead::unreadable;
    // When a key appears twice in the file, the later line wins.
    profile.set(app, key, value);
  }
  return ProfileRead::ok;
}

// An application without keys yields no line, so it is not there after the next read.
bool write_profile(const std::string& path, const Profile& profile) {
  std::string text = std::string(kHeader) + "\r\n";
  for (const ProfileApp& a : profile.apps)
    for (const auto& [k, v] : a.keys)
      text += encoded(a.name) + '\t' + encoded(k) + '\t' + encoded(v) + "\r\n";
  // The text goes to a second file beside the target, and the target is replaced only once that is
  // complete, so a failed write leaves the old profile in place.
  std::string temp = path + "~";
  std::FILE* f = cp_fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Closing flushes what is still buffered, so a write error can first show here.
  if (std::fclose(f) != 0) ok = false;
  if (ok && cp_replace_file(temp.c_str(), path.c_str()) == NO_ERROR) return true;
  DosDelete(temp.c_str());
  return false;
}

}  // namespace pmsfx::rexxutil
