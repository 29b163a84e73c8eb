// The store file: reading and rewriting the list of objects.
#pragma once

#include <string>
#include <vector>

#include "platform/wps/wps.h"

namespace pmsfx::wps {

// Escapes tabs, line breaks and backslashes so that a field fits in one tab-separated column.
std::string escape(const std::string& field);

// A store file of tab-separated records, one a line (fields escaped as above). A missing
// file has no records. Writing goes through a temporary file that then replaces the old one,
// so a failed write leaves the previous file whole; the folder is made when missing. *ok (when
// given) becomes false when the file is there but cannot be read whole: a store rewritten
// from what was read would lose the rest.
std::vector<std::vector<std::string>> read_store_file(const std::string& os2_path,
                                                      bool* ok = nullptr);
bool write_store_file(const std::string& os2_path,
                      const std::vector<std::vector<std::string>>& records);

// Reads the store; a missing file is an empty store. Malformed lines are skipped. *ok as
// for read_store_file.
std::vector<WpsObject> load_store(bool* ok = nullptr);
// Rewrites the store through a temporary file that then replaces it, so a failed write
// leaves the previous store whole. False when anything failed.
bool save_store(const std::vector<WpsObject>& objects);

}  // namespace pmsfx::wps
