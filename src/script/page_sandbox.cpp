#include "script/page_sandbox.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/cp/cp.h"
#include "script/rexx_libraries.h"

namespace pmsfx {
namespace {

constexpr const char* kExitName = "PMSFX_PAGE_SANDBOX";

std::string text_of(const RXSTRING& s) {
  return s.strptr ? std::string(s.strptr, s.strlength) : std::string();
}

// Puts text into an exit's result string, in its own buffer when that is large enough.
void set_result(RXSTRING& target, const std::string& text) {
  if (!target.strptr || target.strlength < text.size() + 1) {
    target.strptr = static_cast<char*>(RexxAllocateMemory(text.size() + 1));
    if (!target.strptr) {
      target.strlength = 0;
      return;
    }
  }
  std::memcpy(target.strptr, text.c_str(), text.size() + 1);
  target.strlength = text.size();
}

std::string current_directory() {
  ULONG disk = 0, logical = 0;
  DosQueryCurrentDisk(&disk, &logical);
  char dir[CCHMAXPATH] = "";
  ULONG size = sizeof dir;
  DosQueryCurrentDir(0, reinterpret_cast<PBYTE>(dir), &size);
  return std::string{static_cast<char>('A' + disk - 1), ':', '\\'} + dir;
}

// DIRECTORY(new): a drive alone switches to that drive's current directory; a path with a
// drive makes that drive current too.
bool change_directory(const std::string& path) {
  std::string full;
  if (cp_full_path(path.c_str(), full) != NO_ERROR) return false;
  FILESTATUS3 fs;
  if (DosQueryPathInfo(full.c_str(), FIL_STANDARD, &fs, sizeof fs) != NO_ERROR ||
      !(fs.attrFile & FILE_DIRECTORY))
    return false;
  DosSetDefaultDisk(static_cast<ULONG>(full[0] - 'A' + 1));
  return DosSetCurrentDir(full.c_str()) == NO_ERROR;
}

thread_local bool change_failed = false;

LONG environment_exit(LONG subfunction, PEXIT parameters) {
  switch (subfunction) {
    case RXENVGET: {
      auto* p = reinterpret_cast<RXENVGET_PARM*>(parameters);
      std::string value;
      cp_env_get(text_of(p->rxenv_name), value);
      set_result(p->rxenv_value, value);
      return RXEXIT_HANDLED;
    }
    case RXENVSET: {
      auto* p = reinterpret_cast<RXENVSET_PARM*>(parameters);
      cp_env_set(text_of(p->rxenv_name), text_of(p->rxenv_value));
      return RXEXIT_HANDLED;
    }
    case RXCWDGET:
      // DIRECTORY(new) asks for the directory right after changing it: after a failed change
      // it returns the null string, as on OS/2.
      set_result(reinterpret_cast<RXCWDGET_PARM*>(parameters)->rxcwd_value,
                 change_failed ? std::string() : current_directory());
      change_failed = false;
      return RXEXIT_HANDLED;
    case RXCWDSET:
      change_failed =
          !change_directory(text_of(reinterpret_cast<RXCWDSET_PARM*>(parameters)->rxcwd_value));
      return RXEXIT_HANDLED;
  }
  return RXEXIT_NOT_HANDLED;
}

LONG command_exit(PEXIT parameters) {
  auto* p = reinterpret_cast<RXCMDHST_PARM*>(parameters);
  std::fflush(stdout);
  long rc = run_os2_command(text_of(p->rxcmd_command));
  std::fflush(stdout);
  set_result(p->rxcmd_retc, std::to_string(rc));
  p->rxcmd_flags.rxfcerr = rc != 0;  // raises ERROR, as a failing command does on OS/2
  return RXEXIT_HANDLED;
}

// An external routine: a registered function is the interpreter's to call; anything else is
// a .CMD program on the drives or "routine not found" (error 43), never a host program.
LONG function_exit(PEXIT parameters) {
  auto* p = reinterpret_cast<RXFNCCAL_PARM*>(parameters);
  std::string name(reinterpret_cast<const char*>(p->rxfnc_name), p->rxfnc_namel);
  if (RexxQueryFunction(name.c_str()) == RXFUNC_OK) return RXEXIT_NOT_HANDLED;
  std::string full_name, text;
  if (!find_rexx_program(name, full_name, text)) {
    p->rxfnc_flags.rxffnfnd = 1;
    return RXEXIT_HANDLED;
  }
  SHORT return_code = 0;
  RXSTRING result;
  MAKERXSTRING(result, nullptr, 0);
  long rc = run_sandboxed_program(full_name, text, p->rxfnc_argc, p->rxfnc_argv,
                                  p->rxfnc_flags.rxffsub ? RXSUBROUTINE : RXFUNCTION, &return_code,
                                  &result);
  if (rc < 0) {
    p->rxfnc_flags.rxfferr = 1;  // the routine ended in an error of its own
  } else if (result.strptr) {
    p->rxfnc_retc = result;
  } else {
    p->rxfnc_retc.strptr = nullptr;  // returned no value
    p->rxfnc_retc.strlength = 0;
  }
  return RXEXIT_HANDLED;
}

LONG APIENTRY page_exit(LONG function, LONG subfunction, PEXIT parameters) {
  switch (function) {
    case RXCMD:
      return command_exit(parameters);
    case RXFNC:
      return function_exit(parameters);
    case RXENV:
      return environment_exit(subfunction, parameters);
  }
  return RXEXIT_NOT_HANDLED;
}

RXSYSEXIT exits[] = {{const_cast<char*>(kExitName), RXCMD},
                     {const_cast<char*>(kExitName), RXFNC},
                     {const_cast<char*>(kExitName), RXENV},
                     {nullptr, RXENDLST}};

// The library names the interpreter asks for name a library of ours by their stem. For
// RxFuncAdd(f, 'MyLib', e) Regina 3.6 tries ".../regina-rexx/3.6/libMyLib.so", "MyLib",
// "libMyLib.so" and case variants; it calls RexxUtil by its own name, regutil. A page written
// for OS/2 may name the module by its full path ('C:\OS2\DLL\REXXUTIL.DLL'): the drive and
// folders go too.
void* open_library(const char* name) {
  std::string stem = name;
  if (size_t slash = stem.find_last_of("/\\:"); slash != std::string::npos)
    stem.erase(0, slash + 1);
  if (stem.size() > 3 && strncasecmp(stem.c_str(), "lib", 3) == 0 &&
      !find_rexx_library(stem.c_str()))
    stem.erase(0, 3);
  if (size_t dot = stem.find('.'); dot != std::string::npos) stem.erase(dot);
  if (strcasecmp(stem.c_str(), "regutil") == 0) stem = "RexxUtil";
  return const_cast<RexxLibrary*>(find_rexx_library(stem.c_str()));
}

void* find_symbol(void* handle, const char* name) {
  for (const RexxLibraryFunction& f : static_cast<const RexxLibrary*>(handle)->functions)
    if (strcasecmp(f.name, name) == 0) return reinterpret_cast<void*>(f.handler);
  return nullptr;
}

// Regina 3.6 runs a command for one of its own environments (SYSTEM, COMMAND, PATH, CMD,
// ENVIRONMENT, OS2ENVIRONMENT, REXX, REGINA) by starting a process, whose exit status holds
// only 8 bits of RC. Where it chooses between starting a process (type 1) and calling the
// subcommand interface (type 2: the RXCMD exit, then registered handlers), the jump for type 1
// is pointed at the subcommand call, so every command of a page reaches the RXCMD exit and its
// full RC. The bytes: mov 0x148(%rbx),%eax; cmp $1,%eax; je <start a process>; cmp $2,%eax;
// jne <error 49>; the je's distance becomes 9, the length of the next two instructions.
constexpr char kEnvironmentDispatch[] =
    "\x8b\x83\x48\x01\x00\x00\x83\xf8\x01\x0f\x84\xc4\x00\x00\x00\x83\xf8\x02\x0f\x85\x3b\x01\x00"
    "\x00";
constexpr char kSubcommandDispatch[] =
    "\x8b\x83\x48\x01\x00\x00\x83\xf8\x01\x0f\x84\x09\x00\x00\x00\x83\xf8\x02\x0f\x85\x3b\x01\x00"
    "\x00";

}  // namespace

bool confine_pages(std::string& error) {
  static std::once_flag once;
  static bool confined = false;
  static std::string cause;
  std::call_once(once, [] {
    // OPTIONS AREXX_BIFS would turn on the ARexx functions IMPORT, EXPORT, GETSPACE and
    // FREESPACE, which read and write any address of this process and so could undo the
    // confinement itself. The option's name in the interpreter's table gets a blank, which no
    // word of an OPTIONS instruction (or of REGINA_OPTIONS) can hold, so it never matches.
    confined = cp_confine_library("libregina", LibraryHooks{&open_library, &find_symbol}, cause) &&
               cp_replace_library_text("libregina", "AREXX_BIFS", "AREXX_BIF ", cause);
    if (!confined) return;
    RexxRegisterExitExe(kExitName, &page_exit, nullptr);
    // Only this build of the interpreter is known to hold the dispatch as above. With another
    // build, pages still run confined: a command for one of those environments cannot start
    // a process (fork fails for the interpreter), so it fails instead of reaching the drives.
    std::string why;
    if (!cp_replace_library_bytes(
            "libregina", "the dispatch of commands to its own environments",
            std::string_view(kEnvironmentDispatch, sizeof kEnvironmentDispatch - 1),
            std::string_view(kSubcommandDispatch, sizeof kSubcommandDispatch - 1), why))
      std::fprintf(stderr,
                   "pmsfx: commands for ADDRESS CMD, SYSTEM, COMMAND and PATH fail on this "
                   "interpreter (%s); the default environment works\n",
                   why.c_str());
  });
  error = cause;
  return confined;
}

PRXSYSEXIT page_exits() { return exits; }

long run_sandboxed_program(const std::string& full_name, const std::string& text, ULONG argc,
                           PRXSTRING argv, LONG call_type, SHORT* return_code, RXSTRING* result) {
  std::string source = text;
  RXSTRING program[2];
  MAKERXSTRING(program[0], source.data(), source.size());
  MAKERXSTRING(program[1], nullptr, 0);
  RXSTRING ignored;
  MAKERXSTRING(ignored, nullptr, 0);
  RXSTRING* out = result ? result : &ignored;
  long rc = RexxStart(static_cast<LONG>(argc), argv, full_name.c_str(), program, nullptr, call_type,
                      exits, return_code, out);
  if (program[1].strptr) RexxFreeMemory(program[1].strptr);
  if (!result && ignored.strptr) RexxFreeMemory(ignored.strptr);
  return rc;
}

bool find_rexx_program(const std::string& name, std::string& full_name, std::string& text) {
  if (name.empty() || name.find_first_of("*?") != std::string::npos) return false;
  std::string file = name;
  size_t last = file.find_last_of("\\/:");
  if (file.find('.', last == std::string::npos ? 0 : last) == std::string::npos) file += ".CMD";
  if (file.size() < 4 || strcasecmp(file.c_str() + file.size() - 4, ".CMD") != 0) return false;
  std::vector<std::string> candidates{file};
  bool has_dir = last != std::string::npos;
  std::string path;
  if (!has_dir && cp_env_get("PATH", path)) {
    size_t start = 0;
    while (start <= path.size()) {
      size_t end = path.find(';', start);
      if (end == std::string::npos) end = path.size();
      std::string dir = path.substr(start, end - start);
      if (!dir.empty()) candidates.push_back(dir + (dir.back() == '\\' ? "" : "\\") + file);
      start = end + 1;
    }
  }
  for (const std::string& candidate : candidates) {
    FILESTATUS3 fs;
    if (DosQueryPathInfo(candidate.c_str(), FIL_STANDARD, &fs, sizeof fs) != NO_ERROR ||
        (fs.attrFile & FILE_DIRECTORY))
      continue;
    std::FILE* f = cp_fopen(candidate.c_str(), "rb");
    if (!f) continue;
    std::string content;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
    std::fclose(f);
    size_t first = content.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || content.compare(first, 2, "/*") != 0) continue;
    cp_full_path(candidate.c_str(), full_name);
    text = content;
    return true;
  }
  return false;
}

}  // namespace pmsfx
