// Files and folders: delete, make and remove, search in a file, search a path, temporary names.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/cp/cp.h"
#include "script/rexxutil/rexxutil_args.h"
#include "script/rexxutil/rexxutil_functions.h"

namespace pmsfx::rexxutil {
namespace {

// The one-argument calls whose result is the Control Program's return code.
APIRET path_call(ULONG argc, PRXSTRING argv, PRXSTRING result, APIRET (*call)(PCSZ)) {
  if (!arguments_ok(argc, argv, 1, 1)) return kIncorrectCall;
  return rc_result(result, call(script_text(argv[0]).c_str()));
}

APIRET create_dir(PCSZ path) { return DosCreateDir(path, nullptr); }

// The lines of a text file (CR LF or LF ends, a final end-of-file character dropped).
bool read_lines(const std::string& path, std::vector<std::string>& lines) {
  std::FILE* f = cp_fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string line;
  for (int c; (c = std::fgetc(f)) != EOF;) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  std::fclose(f);
  if (!line.empty() && line.back() == '\x1a') line.pop_back();
  if (!line.empty()) lines.push_back(line);
  return true;
}

bool is_file(const std::string& path) {
  FILESTATUS3 fs;
  return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &fs, sizeof fs) == NO_ERROR &&
         !(fs.attrFile & FILE_DIRECTORY);
}

std::string full_name(const std::string& path) {
  char full[CCHMAXPATH];
  if (DosQueryPathInfo(path.c_str(), FIL_QUERYFULLNAME, full, sizeof full) != NO_ERROR) return path;
  return full;
}

}  // namespace

// SysFileDelete(file) -> DosDelete's return code
PMSFX_REXXUTIL_HANDLER(SysFileDelete) { return path_call(argc, argv, result, &DosDelete); }

// SysMkDir(dir) -> DosCreateDir's return code
PMSFX_REXXUTIL_HANDLER(SysMkDir) { return path_call(argc, argv, result, &create_dir); }

// SysRmDir(dir) -> DosDeleteDir's return code
PMSFX_REXXUTIL_HANDLER(SysRmDir) { return path_call(argc, argv, result, &DosDeleteDir); }

// SysFileSearch(target, file, stem [, options]) -> 0, or 3 when the file cannot be opened.
// Options: C case-sensitive, N line numbers in front of the lines.
PMSFX_REXXUTIL_HANDLER(SysFileSearch) {
  if (!arguments_ok(argc, argv, 3, 4)) return kIncorrectCall;
  bool exact_case = false, numbers = false;
  if (given(argc, argv, 3)) {
    for (char c : upper(script_text(argv[3]))) {
      if (c == 'C')
        exact_case = true;
      else if (c == 'N')
        numbers = true;
      else
        return kIncorrectCall;
    }
  }
  std::string target = script_text(argv[0]);
  std::string stem = stem_name(script_text(argv[2]));
  if (!exact_case) target = upper(target);
  std::vector<std::string> lines;
  if (!read_lines(script_text(argv[1]), lines)) return rc_result(result, 3);
  size_t found = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string seen = exact_case ? lines[i] : upper(lines[i]);
    if (seen.find(target) == std::string::npos) continue;
    std::string value = numbers ? std::to_string(i + 1) + " " + lines[i] : lines[i];
    set_variable(stem + std::to_string(++found), value);
  }
  if (!set_variable(stem + "0", std::to_string(found))) return kIncorrectCall;
  return rc_result(result, 0);
}

// SysSearchPath(variable, file [, option]) -> the full name found, or ''. The current folder
// is searched first unless option is N; then every folder the environment variable lists.
PMSFX_REXXUTIL_HANDLER(SysSearchPath) {
  if (!arguments_ok(argc, argv, 2, 3)) return kIncorrectCall;
  bool current_first = true;
  if (given(argc, argv, 2)) {
    std::string option = upper(script_text(argv[2]));
    if (option == "N")
      current_first = false;
    else if (option != "C")
      return kIncorrectCall;
  }
  std::string file = script_text(argv[1]);
  std::vector<std::string> folders;
  if (current_first) folders.push_back(".");
  PCSZ value = nullptr;
  std::string variable = script_text(argv[0]);
  if (DosScanEnv(variable.c_str(), &value) == NO_ERROR && value) {
    std::string list = value;
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(';', start);
      if (end == std::string::npos) end = list.size();
      std::string folder = list.substr(start, end - start);
      if (!folder.empty()) folders.push_back(folder);
      start = end + 1;
    }
  }
  for (const std::string& folder : folders) {
    std::string candidate =
        folder.back() == '\\' || folder.back() == '/' ? folder + file : folder + "\\" + file;
    if (is_file(candidate)) {
      set_result(result, full_name(candidate));
      return 0;
    }
  }
  set_result_empty(result);
  return 0;
}

// SysTempFileName(template [, filter]) -> the template with each filter character ('?' by
// default) replaced by a digit so that no such file or folder exists, or '' when none is free.
PMSFX_REXXUTIL_HANDLER(SysTempFileName) {
  if (!arguments_ok(argc, argv, 1, 2)) return kIncorrectCall;
  char filter = '?';
  if (given(argc, argv, 1)) {
    std::string f = script_text(argv[1]);
    if (f.size() != 1) return kIncorrectCall;
    filter = f[0];
  }
  std::string pattern = script_text(argv[0]);
  std::vector<size_t> places;
  for (size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] == filter) places.push_back(i);
  if (places.size() > 9) return kIncorrectCall;
  unsigned long range = 1;
  for (size_t i = 0; i < places.size(); ++i) range *= 10;
  // Tries the numbers in turn from a random start, as many as the digits can hold.
  static std::mt19937 random{std::random_device{}()};
  unsigned long start = std::uniform_int_distribution<unsigned long>(0, range - 1)(random);
  for (unsigned long tried = 0; tried < range; ++tried) {
    unsigned long n = (start + tried) % range;
    std::string name = pattern;
    for (size_t k = places.size(); k-- > 0;) {
      name[places[k]] = static_cast<char>('0' + n % 10);
      n /= 10;
    }
    FILESTATUS3 fs;
    APIRET rc = DosQueryPathInfo(name.c_str(), FIL_STANDARD, &fs, sizeof fs);
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) {
      set_result(result, name);
      return 0;
    }
    if (rc != NO_ERROR) break;  // a drive or name that can hold no file
  }
  set_result_empty(result);
  return 0;
}

}  // namespace pmsfx::rexxutil
