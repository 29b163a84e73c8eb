// What the RexxUtil functions share: their handler form, argument checks, and writing REXX
// variables (stems) of the calling page.
#pragma once

#include <string>
#include <string_view>

#include "script/rexx.h"
#include "script/script_args.h"

namespace pmsfx::rexxutil {

#define PMSFX_REXXUTIL_HANDLER(name) \
  APIRET APIENTRY name(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result)

// True when argument i was given (an omitted argument has a null pointer).
inline bool given(ULONG argc, const RXSTRING* argv, ULONG i) {
  return i < argc && argv[i].strptr != nullptr;
}

// The calls' number check: at least min and at most max arguments, the required ones given.
bool arguments_ok(ULONG argc, const RXSTRING* argv, ULONG min, ULONG max);

// A whole number argument (blanks around it allowed); false when it is not one.
bool whole_number(const RXSTRING& arg, long& value);

// Upper-cased copy.
std::string upper(std::string_view text);

// Sets a variable of the calling program (name as the program writes it, e.g. "FILE.3").
// False when the name is not a valid variable name.
bool set_variable(const std::string& name, std::string_view value);
// The stem name with its dot ("list" and "list." both give "LIST.").
std::string stem_name(std::string_view text);

// Results shared by many functions: a return code as a number, and 1/0 for success.
inline APIRET rc_result(PRXSTRING result, unsigned long rc) {
  set_result_unsigned(result, rc);
  return 0;
}
inline APIRET bool_result(PRXSTRING result, bool ok) { return rc_result(result, ok ? 1 : 0); }

}  // namespace pmsfx::rexxutil
