// Directory listings for the command processor and RexxUtil, over DosFindFirst/DosFindNext.
#pragma once

#include <string>
#include <vector>

#include "platform/cp/cp.h"

namespace pmsfx {

// Every entry that matches spec with these attributes, "." and ".." left out; the search
// handle is always closed again. Empty when nothing matches or the search fails.
std::vector<FILEFINDBUF3> find_entries(const std::string& spec, ULONG attributes);

}  // namespace pmsfx
