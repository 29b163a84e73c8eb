// The emulated machine as a page's REXX program sees it: the interpreter's own host calls are
// confined to the drives (platform/cp's library confinement), and its exits send commands to
// the command processor, external routines to .CMD files on the drives, and the environment
// and current directory to the Control Program stand-in.
#pragma once

#include <string>

#include "script/rexx.h"

namespace pmsfx {

// Confines the interpreter, once; later calls give the first result. Pages must not run
// when this fails (error holds the cause).
bool confine_pages(std::string& error);

// The exit list every page and every program started from a page runs with.
PRXSYSEXIT page_exits();

// Runs REXX program text (from a .CMD file named full_name) with the page exits; call_type
// RXCOMMAND, RXSUBROUTINE or RXFUNCTION. result, when not null, receives the returned value
// (freed by the caller with RexxFreeMemory). Returns RexxStart's result; *return_code the
// program's.
long run_sandboxed_program(const std::string& full_name, const std::string& text, ULONG argc,
                           PRXSTRING argv, LONG call_type, SHORT* return_code, RXSTRING* result);

// A .CMD file that holds a REXX program (it begins with a comment): name itself when it has
// an extension, else name.CMD, in the current directory, then along the emulated PATH. Sets
// full_name and text; false when there is none.
bool find_rexx_program(const std::string& name, std::string& full_name, std::string& text);

// Runs one command line as OS/2's command processor does, on the drives; output goes to
// standard output (where SAY writes) unless redirected. Returns RC: 0, or the OS/2 error.
long run_os2_command(const std::string& line);

}  // namespace pmsfx
