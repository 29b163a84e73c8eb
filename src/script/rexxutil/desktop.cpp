// The desktop: objects and classes of the Workplace Shell store, the one the installer's
// desktop objects go to and --list-objects shows.
#include <string>
#include <vector>

#include "platform/wps/wps.h"
#include "script/rexxutil/rexxutil_args.h"
#include "script/rexxutil/rexxutil_functions.h"

namespace pmsfx::rexxutil {

// SysCreateObject(class, title, location [, setup [, option]]) -> 1 made, 0 not. Option
// (first letter counts): F fail when the object id exists (the default), R replace, U update.
PMSFX_REXXUTIL_HANDLER(SysCreateObject) {
  if (!arguments_ok(argc, argv, 3, 5)) return kIncorrectCall;
  ULONG flags = CO_FAILIFEXISTS;
  if (given(argc, argv, 4)) {
    std::string option = upper(script_text(argv[4]));
    char c = option.empty() ? ' ' : option[0];
    if (c == 'R')
      flags = CO_REPLACEIFEXISTS;
    else if (c == 'U')
      flags = CO_UPDATEIFEXISTS;
    else if (c != 'F')
      return kIncorrectCall;
  }
  std::string class_name = script_text(argv[0]), title = script_text(argv[1]);
  std::string location = script_text(argv[2]);
  std::string setup = given(argc, argv, 3) ? script_text(argv[3]) : "";
  return bool_result(result, WinCreateObject(class_name.c_str(), title.c_str(), setup.c_str(),
                                             location.c_str(), flags) != 0);
}

// SysDestroyObject(object id) -> 1 removed, 0 not.
PMSFX_REXXUTIL_HANDLER(SysDestroyObject) {
  if (!arguments_ok(argc, argv, 1, 1)) return kIncorrectCall;
  HOBJECT object = WinQueryObject(script_text(argv[0]).c_str());
  return bool_result(result, object != 0 && WinDestroyObject(object));
}

// SysSetObjectData(object id, setup) -> 1 changed, 0 not.
PMSFX_REXXUTIL_HANDLER(SysSetObjectData) {
  if (!arguments_ok(argc, argv, 2, 2)) return kIncorrectCall;
  HOBJECT object = WinQueryObject(script_text(argv[0]).c_str());
  return bool_result(result, object != 0 && WinSetObjectData(object, script_text(argv[1]).c_str()));
}

// SysOpenObject(object id, view, flag) -> 1 when the object exists, else 0. No view opens:
// there is no desktop to show it on.
PMSFX_REXXUTIL_HANDLER(SysOpenObject) {
  if (!arguments_ok(argc, argv, 3, 3)) return kIncorrectCall;
  return bool_result(result, WinQueryObject(script_text(argv[0]).c_str()) != 0);
}

// SysCreateShadow(object, location) -> 1 made, 0 not: a shadow of an object id or a file,
// titled like the object it shows.
PMSFX_REXXUTIL_HANDLER(SysCreateShadow) {
  if (!arguments_ok(argc, argv, 2, 2)) return kIncorrectCall;
  std::string target = script_text(argv[0]), location = script_text(argv[1]);
  std::string title = target.substr(target.find_last_of("\\/:") + 1);
  for (const WpsObject& o : wps_objects())
    if (!o.object_id.empty() && upper(o.object_id) == upper(target)) title = o.title;
  std::string setup = "SHADOWID=" + target + ";";
  return bool_result(result, WinCreateObject("WPShadow", title.c_str(), setup.c_str(),
                                             location.c_str(), CO_FAILIFEXISTS) != 0);
}

// SysQueryClassList(stem) -> '' with "class module" lines in the stem.
PMSFX_REXXUTIL_HANDLER(SysQueryClassList) {
  if (!arguments_ok(argc, argv, 1, 1)) return kIncorrectCall;
  ULONG size = 0;
  WinEnumObjectClasses(nullptr, &size);
  std::vector<OBJCLASS> buffer(size / sizeof(OBJCLASS) + 1);
  size = static_cast<ULONG>(buffer.size() * sizeof(OBJCLASS));
  std::vector<std::string> lines;
  if (WinEnumObjectClasses(buffer.data(), &size))
    for (const OBJCLASS* c = buffer.data(); c; c = c->pNext)
      lines.push_back(std::string(c->pszClassName) + " " + c->pszModName);
  std::string stem = stem_name(script_text(argv[0]));
  for (size_t i = 0; i < lines.size(); ++i) set_variable(stem + std::to_string(i + 1), lines[i]);
  if (!set_variable(stem + "0", std::to_string(lines.size()))) return kIncorrectCall;
  set_result_empty(result);
  return 0;
}

// SysRegisterObjectClass(class, module) -> 1 registered, 0 not.
PMSFX_REXXUTIL_HANDLER(SysRegisterObjectClass) {
  if (!arguments_ok(argc, argv, 2, 2)) return kIncorrectCall;
  return bool_result(
      result, WinRegisterObjectClass(script_text(argv[0]).c_str(), script_text(argv[1]).c_str()));
}

// SysDeregisterObjectClass(class) -> 1 deregistered, 0 not.
PMSFX_REXXUTIL_HANDLER(SysDeregisterObjectClass) {
  if (!arguments_ok(argc, argv, 1, 1)) return kIncorrectCall;
  return bool_result(result, WinDeregisterObjectClass(script_text(argv[0]).c_str()));
}

}  // namespace pmsfx::rexxutil
