// The bridge to the REXX interpreter: the installer's script functions, the prelude put in
// front of every page script, and running a page.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/rexx.h"

namespace pmsfx {

// The original installer's 57 functions and the ones appended after them.
inline constexpr int kScriptFunctionCount = 58;

// A handler has the interpreter's external-function form. It returns 0 with the result set,
// or 40 for an incorrect call (the script then gets REXX error 40).
using ScriptHandler = RexxFunctionHandler*;

struct ScriptFunction {
  const char* name;
  ScriptHandler handler;
};

// The 38 toolkit functions and the 19 installer functions, in registration order, then the
// appended ones (inst_queryinstalled).
using ScriptFunctionTable = std::array<ScriptFunction, kScriptFunctionCount>;
extern const ScriptFunctionTable script_functions;

void register_script_functions();
void deregister_script_functions();

// Appends the bytes of page name of package 0 to text (a zero-terminated malloc block whose
// text is *length - 2 bytes long) and returns the text, possibly a new block (the old one
// then freed); *length is updated. The archive layer's extract_to_memory has this form.
using PageLoader = char* (*)(const char* name, char* text, std::uint32_t* length);

// Whether the file the loader was last asked for on this thread is in package 0.
using PageFound = bool (*)();

// Where run_page takes pages from; found tells whether the page was there (null: the loader
// cannot tell, and a missing page goes unreported). A null loader restores extract_to_memory.
void set_page_loader(PageLoader loader, PageFound found = nullptr);

// Runs the page script name: "exit" (any case) deregisters the functions, sends WM_QUIT to
// install_window and ends the process with 0. Otherwise clears page_buttons and runs the
// prelude followed by the page's bytes with install_window in decimal as the argument, then
// deletes a file of that name from the current directory. Returns the script's return code.
int run_page(const char* name);

// The prelude for the four header fields (application, version, title, default path): 77
// lines ended by CR LF. A double quote in a field is doubled, so the value arrives whole.
std::string build_prelude(std::string_view app_name, std::string_view app_version,
                          std::string_view installer_title, std::string_view default_path);
// The prelude of the loaded payload header.
std::string build_prelude();

}  // namespace pmsfx
