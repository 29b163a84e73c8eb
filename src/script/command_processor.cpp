// The command processor pages' commands reach: OS/2's internal commands over the Control
// Program stand-in, .CMD programs on the drives, and nothing of the host.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp/cp.h"
#include "script/find_entries.h"
#include "script/page_sandbox.h"

namespace pmsfx {
namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 127 become where char is signed.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Blanks and tabs go at both ends, but CR and LF only at the end, where a command line may still
// carry its line break.
std::string trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Where a command's output and error text go.
struct Output {
  // run_line fills this struct by position, so the order of the fields must stay as it is.
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  bool own_out = false, own_err = false;    // opened for this command line: closed after it
  bool file_out = false, file_err = false;  // a file on the drives
  // A null stream is NUL: what goes there is dropped. Lines written to a file on the drives
  // end with CR LF, as OS/2's command processor writes them.
  void line(const std::string& text) {
    if (out) std::fprintf(out, "%s%s", text.c_str(), file_out ? "\r\n" : "\n");
  }
  void error(const std::string& text) {
    if (err) std::fprintf(err, "%s%s", text.c_str(), file_err ? "\r\n" : "\n");
  }
};

// Turns an API return code into the text shown to the user. Codes without a case of their own get
// the general SYS0031 text below.
const char* message_of(APIRET rc) {
  switch (rc) {
    case ERROR_FILE_NOT_FOUND:
      return "SYS0002: The system cannot find the file specified.";
    case ERROR_PATH_NOT_FOUND:
      return "SYS0003: The system cannot find the path specified.";
    case ERROR_ACCESS_DENIED:
      return "SYS0005: Access is denied.";
    case ERROR_INVALID_DRIVE:
      return "SYS0015: The system cannot find the drive specified.";
    case ERROR_CURRENT_DIRECTORY:
      return "SYS0016: The directory cannot be removed.";
    case ERROR_NOT_SAME_DEVICE:
      return "SYS0017: The system cannot move the file to a different disk drive.";
    case ERROR_FILE_EXISTS:
      return "SYS0080: The file already exists.";
    case ERROR_INVALID_NAME:
      return "SYS0123: A file name or volume label contains an incorrect character.";
    case ERROR_DIR_NOT_EMPTY:
      return "SYS0145: The directory is not empty.";
    case ERROR_DISK_FULL:
      return "SYS0112: There is not enough space on the disk.";
    case ERROR_INVALID_PARAMETER:
      return "SYS1003: The syntax of the command is incorrect.";
  }
  return "SYS0031: A device attached to the system is not functioning.";
}

// Hands rc back unchanged so that callers can print and return in one statement. NO_ERROR prints
// nothing, which lets an API result be passed in directly.
APIRET report(Output& o, APIRET rc) {
  if (rc != NO_ERROR) o.error(message_of(rc));
  return rc;
}

// Words of a command's arguments; double quotes group blanks into one word.
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // any records that a word has begun, even an empty one: a "b c" "" gives three words, a, b c and
  // an empty one. Testing word.empty() instead would lose the last.
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  // The last word has no blank after it to push it; an unclosed quote also ends here.
  if (any) words.push_back(word);
  return words;
}

// A lone "/" is not a switch and counts as a path.
bool is_switch(const std::string& w) { return w.size() >= 2 && w[0] == '/'; }

// The directory part of a path ("C:\A\*.TXT" -> "C:\A\", "*.TXT" -> "").
std::string directory_part(const std::string& path) {
  // The colon counts as a separator too, so "C:X.TXT" splits into "C:" and "X.TXT".
  size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string name_part(const std::string& path) { return path.substr(directory_part(path).size()); }

// A path that cannot be queried, for instance because it does not exist, counts as no directory.
bool is_directory(const std::string& path) {
  FILESTATUS3 fs;
  return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &fs, sizeof fs) == NO_ERROR &&
         (fs.attrFile & FILE_DIRECTORY);
}

// No backslash is added after a colon: "C:" and "X" give "C:X", relative to the drive's current
// directory, while "C:\X" would mean the root.
std::string joined(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  char last = dir.back();
  return dir + (last == '\\' || last == '/' || last == ':' ? "" : "\\") + name;
}

struct Entry {
  std::string name;
  FILEFINDBUF3 info;
};

// The entries matching pattern (a directory alone stands for everything in it).
std::vector<Entry> find(std::string pattern, ULONG attributes, std::string& dir) {
  if (is_directory(pattern)) pattern = joined(pattern, "*");
  dir = directory_part(pattern);
  std::vector<Entry> entries;
  for (const FILEFINDBUF3& found : find_entries(pattern, attributes))
    entries.push_back({std::string(found.achName, found.cchName), found});
  return entries;
}

APIRET copy_file(const std::string& from, const std::string& to) {
  std::FILE* in = cp_fopen(from.c_str(), "rb");
  if (!in) return ERROR_FILE_NOT_FOUND;
  std::FILE* out = cp_fopen(to.c_str(), "wb");
  if (!out) {
    std::fclose(in);
    // The open fails alike for a directory and for a missing path, so the target is looked at
    // again to choose the message.
    return is_directory(to) ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
  }
  char buffer[65536];
  size_t n;
  APIRET rc = NO_ERROR;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    if (std::fwrite(buffer, 1, n, out) != n) rc = ERROR_DISK_FULL;
  std::fclose(in);
  // fclose writes out what is still buffered, so a full disk may show up only here.
  if (std::fclose(out) != 0) rc = ERROR_DISK_FULL;
  FILESTATUS3 fs;
  // The source's times and attributes are put on the copy after it is closed, as writing would
  // otherwise stamp it anew. A failure here does not fail the copy.
  if (rc == NO_ERROR && DosQueryPathInfo(from.c_str(), FIL_STANDARD, &fs, sizeof fs) == NO_ERROR)
    DosSetPathInfo(to.c_str(), FIL_STANDARD, &fs, sizeof fs, 0);
  return rc;
}

// COPY and XCOPY: every matching file into the target (a directory, or a file name for one
// source); with subdirectories, the tree below too.
APIRET copy_files(Output& o, const std::string& from, const std::string& to, bool subdirs,
                  int& copied) {
  std::string dir;
  std::vector<Entry> files = find(from, FILE_NORMAL | FILE_READONLY | FILE_ARCHIVED, dir);
  // With subdirs the target is always treated as a directory, since it is created below when it
  // does not exist.
  bool into_dir = is_directory(to) || subdirs;
  if (subdirs && !is_directory(to)) {
    if (APIRET rc = DosCreateDir(to.c_str(), nullptr)) return report(o, rc);
  }
  // The first failure ends the copying and is already reported here, so callers pass the code on
  // without reporting it again. copied keeps counting through the recursion.
  for (const Entry& e : files) {
    std::string target = into_dir ? joined(to, e.name) : to;
    if (APIRET rc = copy_file(joined(dir, e.name), target)) return report(o, rc);
    ++copied;
  }
  if (subdirs) {
    // The name pattern is carried down the tree: from C:\A\*.TXT to D:\B, the subdirectory SUB is
    // copied from C:\A\SUB\*.TXT to D:\B\SUB. MUST_HAVE_DIRECTORY is needed because FILE_DIRECTORY
    // alone would let plain files match as well.
    std::string pattern = is_directory(from) ? "*" : name_part(from);
    std::string sub_dir;
    for (const Entry& d :
         find(joined(dir.empty() ? "." : dir, "*"), FILE_DIRECTORY | MUST_HAVE_DIRECTORY, sub_dir))
      if (APIRET rc = copy_files(o, joined(joined(sub_dir, d.name), pattern), joined(to, d.name),
                                 true, copied))
        return rc;
  }
  return NO_ERROR;
}

APIRET command_dir(Output& o, const std::vector<std::string>& args) {
  std::string pattern = "*";
  for (const std::string& a : args)
    if (!is_switch(a)) pattern = a;
  std::string dir;
  std::vector<Entry> entries = find(
      pattern, FILE_DIRECTORY | FILE_READONLY | FILE_ARCHIVED | FILE_HIDDEN | FILE_SYSTEM, dir);
  std::string full;
  cp_full_path(dir.empty() ? "." : dir.c_str(), full);
  o.line("");
  o.line(std::string(" Directory of ") + full);
  o.line("");
  if (entries.empty()) {
    o.error("SYS0002: The system cannot find the file specified.");
    return ERROR_FILE_NOT_FOUND;
  }
  unsigned long bytes = 0;
  for (const Entry& e : entries) {
    const FILEFINDBUF3& f = e.info;
    char line[400];
    bool directory = f.attrFile & FILE_DIRECTORY;
    // The year field counts from 1980, so 45 gives (45 + 80) % 100 = 25. Hours turn into a 12-hour
    // clock: 0 becomes 12a, 12 becomes 12p and 13 becomes 1p. snprintf cuts a line that would
    // overrun the buffer.
    std::snprintf(
        line, sizeof line, "%2u-%02u-%02u  %2u:%02u%c %13s      %s",
        static_cast<unsigned>(f.fdateLastWrite.month), static_cast<unsigned>(f.fdateLastWrite.day),
        static_cast<unsigned>((f.fdateLastWrite.year + 80) % 100),
        static_cast<unsigned>((f.ftimeLastWrite.hours + 11) % 12 + 1),
        static_cast<unsigned>(f.ftimeLastWrite.minutes), f.ftimeLastWrite.hours < 12 ? 'a' : 'p',
        directory ? "<DIR>" : std::to_string(f.cbFile).c_str(), e.name.c_str());
    if (!directory) bytes += f.cbFile;
    o.line(line);
  }
  char total[80];
  std::snprintf(total, sizeof total, "%8zu file(s) %12lu bytes used", entries.size(), bytes);
  o.line(total);
  return NO_ERROR;
}

APIRET command_cd(Output& o, const std::vector<std::string>& args) {
  if (args.empty() || (args[0].size() == 2 && args[0][1] == ':')) {
    ULONG disk = 0, logical = 0;
    DosQueryCurrentDisk(&disk, &logical);
    // Drives are numbered from 1, so "D:" gives 4. With no argument the current drive is used.
    ULONG which =
        args.empty()
            ? disk
            : static_cast<ULONG>(std::toupper(static_cast<unsigned char>(args[0][0])) - 'A' + 1);
    char dir[CCHMAXPATH] = "";
    ULONG size = sizeof dir;
    if (APIRET rc = DosQueryCurrentDir(which, reinterpret_cast<PBYTE>(dir), &size))
      return report(o, rc);
    // DosQueryCurrentDir returns the path without drive and leading backslash, so both are put in
    // front here.
    o.line(std::string{static_cast<char>('A' + which - 1), ':', '\\'} + dir);
    return NO_ERROR;
  }
  if (!is_directory(args[0])) return report(o, ERROR_PATH_NOT_FOUND);
  return report(o, DosSetCurrentDir(args[0].c_str()));
}

// A failure does not stop the remaining files; the last error becomes the result. Because find
// expands a directory to its contents, naming one deletes the matching files in it without asking.
APIRET command_del(Output& o, const std::vector<std::string>& args) {
  APIRET result = NO_ERROR;
  bool any = false;
  for (const std::string& a : args) {
    if (is_switch(a)) continue;
    any = true;
    std::string dir;
    std::vector<Entry> files = find(a, FILE_NORMAL | FILE_ARCHIVED | FILE_READONLY, dir);
    if (files.empty()) result = report(o, ERROR_FILE_NOT_FOUND);
    for (const Entry& e : files)
      if (APIRET rc = DosDelete(joined(dir, e.name).c_str())) result = report(o, rc);
  }
  return any ? result : report(o, ERROR_INVALID_PARAMETER);
}

APIRET command_move(Output& o, const std::vector<std::string>& args, bool rename) {
  if (args.size() != 2) return report(o, ERROR_INVALID_PARAMETER);
  std::string dir;
  std::vector<Entry> files = find(
      args[0], FILE_NORMAL | FILE_ARCHIVED | FILE_READONLY | (rename ? FILE_DIRECTORY : 0), dir);
  if (files.empty()) return report(o, ERROR_FILE_NOT_FOUND);
  for (const Entry& e : files) {
    std::string from = joined(dir, e.name);
    // REN joins the new name to the source's directory, so REN C:\A\X.TXT Y.TXT gives C:\A\Y.TXT.
    // MOVE takes its target as a path, and keeps the file's name when that is a directory.
    std::string to =
        rename ? joined(dir, args[1]) : (is_directory(args[1]) ? joined(args[1], e.name) : args[1]);
    if (APIRET rc = DosMove(from.c_str(), to.c_str())) return report(o, rc);
  }
  return NO_ERROR;
}

APIRET command_type(Output& o, const std::vector<std::string>& args) {
  if (args.empty()) return report(o, ERROR_INVALID_PARAMETER);
  for (const std::string& a : args) {
    std::FILE* f = cp_fopen(a.c_str(), "rb");
    if (!f) return report(o, ERROR_FILE_NOT_FOUND);
    char buffer[4096];
    size_t n;
    // Bytes go out unchanged, with no line-end conversion. With output sent to NUL the files are
    // still opened, so a missing one is still reported.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
      if (o.out) std::fwrite(buffer, 1, n, o.out);
    std::fclose(f);
  }
  return NO_ERROR;
}

// Without "=" this lists all variables or shows one; an unknown name prints nothing and still
// returns NO_ERROR.
APIRET command_set(Output& o, const std::string& rest) {
  std::string text = trim(rest);
  size_t equals = text.find('=');
  if (equals == std::string::npos) {
    std::string value;
    if (text.empty())
      for (const std::string& variable : cp_env_list()) o.line(variable);
    else if (cp_env_get(text, value))
      o.line(upper(text) + "=" + value);
    return NO_ERROR;
  }
  // Blanks around the name are dropped but those after "=" belong to the value: "A = b" sets A to
  // " b".
  cp_env_set(trim(text.substr(0, equals)), text.substr(equals + 1));
  return NO_ERROR;
}

long run_line(const Output& outer, const std::string& line);

// CMD [/Q] [/S] [/C|/K command]: the command processor itself runs the command (after /K it
// would go on reading commands, and there are none); without one there is nothing to do.
long command_cmd(const Output& o, const std::string& rest) {
  size_t at = 0;
  while ((at = rest.find_first_not_of(" \t", at)) != std::string::npos && rest[at] == '/') {
    char option = at + 1 < rest.size() ? static_cast<char>(std::toupper(rest[at + 1])) : 0;
    if (option == 'C' || option == 'K') {
      // Everything after /C or /K is the command, including further switches. One outer pair of
      // quotes is taken off and run_line parses the rest afresh, so in CMD /C "DIR >X" the
      // redirection, skipped as quoted text the first time, takes effect now.
      std::string command = trim(rest.substr(at + 2));
      if (command.size() >= 2 && command.front() == '"' && command.back() == '"')
        command = command.substr(1, command.size() - 2);
      return run_line(o, command);
    }
    at = rest.find_first_of(" \t", at);
    if (at == std::string::npos) break;
  }
  return 0;
}

// The command itself, after redirection is taken off.
long run_command(Output& o, const std::string& line) {
  std::string text = trim(line);
  while (!text.empty() && text[0] == '@') text = trim(text.substr(1));
  if (text.empty()) return 0;
  size_t end = text.find_first_of(" \t");
  std::string verb = text.substr(0, end);
  // "ECHO." and "CD\" need no blank after the command's name.
  if (size_t mark = verb.find_first_of(".\\/"); mark != std::string::npos && mark > 0) {
    // Only these names are split, so a program path such as TOOLS\X stays whole. For "CD\" the
    // verb becomes CD and rest "\"; for "ECHO." rest is ".".
    std::string head = upper(verb.substr(0, mark));
    if (head == "ECHO" || head == "CD" || head == "CHDIR" || head == "MD" || head == "RD") {
      end = mark;
      verb = head;
    }
  }
  std::string rest = end == std::string::npos ? "" : text.substr(end);
  // Just one blank is removed, so ECHO keeps any further indentation of its text.
  if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.erase(0, 1);
  std::string name = upper(verb);
  std::vector<std::string> args = words_of(rest);

  if (name.size() == 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    return report(o, DosSetDefaultDisk(static_cast<ULONG>(name[0] - 'A' + 1)));
  if (name == "ECHO") {
    std::string t = rest;
    // "ECHO." prints an empty line and "ECHO.text" prints text without the dot. ON and OFF are
    // accepted silently and no state is kept.
    if (t.empty() || t == ".") {
      if (t.empty())
        o.line("ECHO is on.");
      else
        o.line("");
    } else if (upper(trim(t)) != "ON" && upper(trim(t)) != "OFF") {
      if (t[0] == '.') t.erase(0, 1);
      o.line(t);
    }
    return 0;
  }
  if (name == "VER") {
    o.line("");
    o.line("The Operating System/2 Version is 4.52");
    return 0;
  }
  if (name == "CLS" || name == "EXIT" || name == "REM") return 0;
  // Comparing the name part alone catches CMD given with a path too, and it runs in this process
  // instead of being looked up as a program.
  if (std::string program = upper(name_part(verb)); program == "CMD" || program == "CMD.EXE")
    return command_cmd(o, rest);
  if (name == "SET") return command_set(o, rest);
  if (name == "CD" || name == "CHDIR") return command_cd(o, args);
  if (name == "MD" || name == "MKDIR") {
    if (args.empty()) return report(o, ERROR_INVALID_PARAMETER);
    return report(o, DosCreateDir(args[0].c_str(), nullptr));
  }
  if (name == "RD" || name == "RMDIR") {
    if (args.empty()) return report(o, ERROR_INVALID_PARAMETER);
    return report(o, DosDeleteDir(args[0].c_str()));
  }
  if (name == "DEL" || name == "ERASE") return command_del(o, args);
  if (name == "REN" || name == "RENAME") return command_move(o, args, true);
  if (name == "MOVE") return command_move(o, args, false);
  if (name == "TYPE") return command_type(o, args);
  if (name == "DIR") return command_dir(o, args);
  if (name == "COPY" || name == "XCOPY") {
    bool subdirs = false;
    std::vector<std::string> paths;
    for (const std::string& a : args) {
      if (is_switch(a))
        subdirs = subdirs || upper(a) == "/S" || upper(a) == "/E";
      else
        paths.push_back(a);
    }
    if (paths.empty()) return report(o, ERROR_INVALID_PARAMETER);
    // With no target given, files are copied into the current directory.
    if (paths.size() == 1) paths.push_back(".");
    int copied = 0;
    // /S and /E count for XCOPY only. Errors have been reported inside copy_files.
    if (APIRET rc = copy_files(o, paths[0], paths[1], name == "XCOPY" && subdirs, copied))
      return rc;
    if (copied == 0) return report(o, ERROR_FILE_NOT_FOUND);
    o.line("        " + std::to_string(copied) + " file(s) copied.");
    return 0;
  }

  std::string full_name, program;
  if (find_rexx_program(verb, full_name, program)) {
    // The program gets the rest of the line as one unsplit argument, quotes included. The RXSTRING
    // points into rest, which must therefore outlive the call.
    RXSTRING argument;
    MAKERXSTRING(argument, rest.data(), rest.size());
    SHORT return_code = 0;
    // Pushes out earlier output first, so that it stays ahead of what the program prints.
    std::fflush(stdout);
    long rc =
        run_sandboxed_program(full_name, program, 1, &argument, RXCOMMAND, &return_code, nullptr);
    // A negative rc is returned as its positive value, so -3 becomes 3; otherwise the program's
    // own return code counts.
    return rc < 0 ? -rc : return_code;
  }
  o.error("SYS1041: The name " + verb +
          " is not recognized as an internal or external command, operable program or batch "
          "file.");
  return 1041;
}

// Opens a redirection target: NUL (any case, with or without a drive or extension) is
// nothing; anything else a file on the drives.
bool open_target(const std::string& target, bool append, std::FILE*& file, bool& own) {
  // "C:\nul.txt" is reduced to "NUL". A null file is then a success, so callers must go by the
  // return value and not by the pointer.
  std::string stem = upper(name_part(target));
  stem = stem.substr(0, stem.find('.'));
  if (stem == "NUL") {
    file = nullptr;
    own = false;
    return true;
  }
  file = cp_fopen(target.c_str(), append ? "ab" : "wb");
  own = file != nullptr;
  return file != nullptr;
}

// A command line: redirections change where its output goes (from where the outer line's
// goes), then the command runs.
long run_line(const Output& outer, const std::string& line) {
  // The streams are inherited but not owned, so a nested CMD line cannot close the outer line's
  // files.
  Output o{outer.out, outer.err, false, false, outer.file_out, outer.file_err};
  // Each return below must pass through here, or files opened for this line would stay open and
  // unflushed.
  auto finish = [&o](long rc) {
    if (o.out) std::fflush(o.out);
    if (o.err) std::fflush(o.err);
    if (o.own_out) std::fclose(o.out);
    if (o.own_err) std::fclose(o.err);
    return rc;
  };
  std::string command;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') quoted = !quoted;
    // A 2 selects the error stream only at the start of the line or after a blank: "DIR 2>X"
    // redirects errors, while "ECHO 12>X" writes 12 to X.
    bool error_stream = !quoted && c == '2' && i + 1 < line.size() && line[i + 1] == '>' &&
                        (i == 0 || line[i - 1] == ' ');
    if (quoted || (c != '>' && !error_stream)) {
      command += c;
      continue;
    }
    if (error_stream) ++i;
    bool append = i + 1 < line.size() && line[i + 1] == '>';
    if (append) ++i;
    size_t start = line.find_first_not_of(" \t", i + 1);
    if (start == std::string::npos) return finish(report(o, ERROR_INVALID_PARAMETER));
    size_t stop = line.find_first_of(" \t>", start);
    std::string target =
        line.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
    // Steps back to the target's last character, as the loop's ++i then lands on the blank or ">"
    // that ended it.
    i = stop == std::string::npos ? line.size() : stop - 1;
    std::FILE*& file = error_stream ? o.err : o.out;
    bool& own = error_stream ? o.own_err : o.own_out;
    // A repeated redirection replaces the earlier one: with ">X >Y", X is created but Y gets the
    // output.
    if (own) std::fclose(file);
    bool opened = open_target(target, append, file, own);
    (error_stream ? o.file_err : o.file_out) = own;
    if (!opened) {
      // Both pointers must be usable again before report and finish run; a failed error
      // redirection would otherwise have nowhere to print its message.
      file = error_stream ? stderr : stdout;
      return finish(report(o, ERROR_PATH_NOT_FOUND));
    }
  }
  // Targets are opened before the command runs, so they are created even when the command fails.
  return finish(run_command(o, command));
}

}  // namespace

// Starts with the process's own stdout and stderr. The result is 0, an OS/2 error code or a
// program's return code.
long run_os2_command(const std::string& line) { return run_line(Output{}, line); }

}  // namespace pmsfx
