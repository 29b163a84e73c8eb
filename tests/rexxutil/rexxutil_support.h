// Running REXX programs that use RexxUtil in this process, on emulated drives.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "script/rexx.h"
#include "script/rexxutil/rexxutil.h"

namespace pmsfx::test {

// What a program returned: its result text, or "error N" after REXX error N.
inline std::string run_rexx(const std::string& body) {
  std::string program = "/* REXX */\r\ncall SysLoadFuncs\r\n" + body + "\r\n";
  RXSTRING source[2];
  MAKERXSTRING(source[0], program.data(), program.size());
  MAKERXSTRING(source[1], nullptr, 0);
  RXSTRING result;
  MAKERXSTRING(result, nullptr, 0);
  SHORT code = 0;
  LONG rc = RexxStart(0, nullptr, "test.cmd", source, nullptr, RXCOMMAND, nullptr, &code, &result);
  if (source[1].strptr) RexxFreeMemory(source[1].strptr);
  std::string text = result.strptr ? std::string(result.strptr, result.strlength) : "";
  if (result.strptr) RexxFreeMemory(result.strptr);
  if (rc != 0) return "error " + std::to_string(rc < 0 ? -rc : rc);
  return text;
}

// SysLoadFuncs registered as a page's RxFuncAdd would register it; the rest comes with it.
inline void register_sysloadfuncs() {
  for (const RexxLibraryFunction& f : rexxutil_functions())
    if (std::string(f.name) == "SYSLOADFUNCS") RexxRegisterFunctionExe(f.name, f.handler);
}
inline void drop_rexxutil() {
  for (const RexxLibraryFunction& f : rexxutil_functions()) RexxDeregisterFunction(f.name);
}

}  // namespace pmsfx::test
