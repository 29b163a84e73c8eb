// Undoing a section's CONFIG.SYS changes on the file as it stands now: the lines a run added
// come out, the lines it replaced or removed go back, and a folder it added to a list
// statement (LIBPATH, SET PATH=...) comes out of that list alone, so that what other
// products or the user added since stays. A change whose line is no longer there as the run
// left it is not undone but named, so the user can look at it.
#pragma once

#include <string>
#include <vector>

#include "uninstall/installed_sections.h"

namespace pmsfx {

struct ConfigUndo {
  std::vector<std::string> lines;  // the file's lines with the changes undone
  // The lines the run wrote that are no longer there as it wrote them (edited or removed
  // by the user since): nothing was done for them.
  std::vector<std::string> left_alone;
  bool changed = false;  // lines differs from the file as it was
};

// Undoes changes (a section's, in log order; their file is not looked at) on lines, the last
// change first:
// - a line added (a <CFAddLine> alone) is removed; one that reads NAME=FOLDER; and is no
//   longer there as written has FOLDER taken out of the NAME= line as it now stands;
// - a replaced line (a <CFRemLine> followed by its <CFAddLine>) takes the place of its
//   replacement; when the replacement added a folder to a list and the line has changed
//   since, only that folder is taken out of it;
// - the lines equal to an added line that the run removed before appending it (a run of
//   <CFRemLine>s of the same text, any case, before its <CFAddLine>) go back in its place;
// - a removed line with no replacement goes back at the end, unless it is there already.
// A change that is already undone (the old line back, the folder gone) is passed over, so
// undoing twice changes nothing the second time.
ConfigUndo undo_config_changes(std::vector<std::string> lines,
                               const std::vector<ConfigChange>& changes);

// A folder taken out of a list line's value (the text after its first "="), compared
// without regard to letter case and blanks around it; the last occurrence goes, with one
// ";" beside it. False when the list does not hold the folder.
bool remove_list_folder(std::string& line, const std::string& folder);

}  // namespace pmsfx
