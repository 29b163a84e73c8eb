/*
 * Expands one list of names into a table pairing each with its handler; registration and
 * deregistration both walk it, so they cover the same functions.
 */
#include "script/script_functions.h"
#include "script/script_host.h"

namespace pmsfx {

#define PMSFX_TABLE_ENTRY(name) ScriptFunction{#name, &script::name},
const ScriptFunctionTable script_functions = {PMSFX_SCRIPT_FUNCTIONS(PMSFX_TABLE_ENTRY)};
#undef PMSFX_TABLE_ENTRY

void register_script_functions() {
  for (const ScriptFunction& function : script_functions)
    RexxRegisterFunctionExe(function.name, function.handler);
}

void deregister_script_functions() {
  for (const ScriptFunction& function : script_functions) RexxDeregisterFunction(function.name);
}

}  // namespace pmsfx
