/*
 * Walks a DosFindFirst search to its end, gathering a copy of each entry; a search that breaks off
 * midway still returns what it had found.
 */
#include "script/find_entries.h"

#include <cstring>

namespace pmsfx {

std::vector<FILEFINDBUF3> find_entries(const std::string& spec, ULONG attributes) {
  std::vector<FILEFINDBUF3> found;
  HDIR handle = HDIR_CREATE;
  FILEFINDBUF3 entry;
  ULONG count = 1;
  APIRET rc =
      DosFindFirst(spec.c_str(), &handle, attributes, &entry, sizeof entry, &count, FIL_STANDARD);
  if (rc != NO_ERROR) return found;  // no handle was opened
  while (rc == NO_ERROR && count == 1) {
    if (std::strcmp(entry.achName, ".") != 0 && std::strcmp(entry.achName, "..") != 0)
      found.push_back(entry);
    // DosFindNext overwrites count, so one entry is requested anew each time.
    count = 1;
    rc = DosFindNext(handle, &entry, sizeof entry, &count);
  }
  DosFindClose(handle);
  return found;
}

}  // namespace pmsfx
