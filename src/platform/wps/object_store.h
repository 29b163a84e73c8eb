// The store file: reading and rewriting the list of objects.
#pragma once

#include <string>
#include <vector>

#include "platform/wps/wps.h"

namespace pmsfx::wps {

// Escapes tabs, line breaks and backslashes so that a field fits in one tab-separated column.
std::string escape(const std::string& field);

// Reads the store; a missing file is an empty store. Malformed lines are skipped.
std::vector<WpsObject> load_store();
// Rewrites the store through a temporary file that then replaces it, so a failed write
// leaves the previous store whole. False when anything failed.
bool save_store(const std::vector<WpsObject>& objects);

}  // namespace pmsfx::wps
