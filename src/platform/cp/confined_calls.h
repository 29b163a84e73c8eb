// The calls a confined library makes instead of the host's (see cp_confine_library).
#pragma once

#include "platform/cp/cp.h"

namespace pmsfx::cp {

// Where the confined library's library loading and program starts go.
void set_library_hooks(const LibraryHooks& hooks);
// The function an import of this name is pointed at, or null when it keeps its own.
void* confined_replacement(const char* name);
// True for an import that names nothing on the host and starts nothing: memory, text,
// numbers, time, threads, the process's own signals, and streams and descriptors already open.
bool harmless_import(const char* name);

}  // namespace pmsfx::cp
