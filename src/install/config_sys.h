// CONFIG.SYS editing: loads the file into a table of lines, applies the header's line,
// SET and list records for selected packages, logs every change, and writes the result
// back with the previous file kept as CONFIG.NST.
#pragma once

#include <string>
#include <vector>

#include "common/installation.h"

namespace pmsfx {

// The table of the one edit in progress is the installation's (Installation::config_buffer).
// Loads path into config_buffer; 0 on success, 1 when the file cannot be opened.
int read_text_file(const char* path);
// Writes config_buffer as the new file at path, each line ended by CR LF, and keeps the
// previous file as backup_path (or drops it when backup_path is null or empty; a read-only
// backup keeps its older content). The new text and the backup copy are written completely
// beside the old files before either is replaced, so a failure leaves both the file and
// the backup as they were. 0 on success, 1 when the new file could not be written.
int write_text_file(const char* path, const char* backup_path);

// The temporary files of write_text_file, in the folder of path: PMSFXCFG.TMP for the new
// text, PMSFXCFG.BAK for the copy that becomes the backup.
std::string config_temp_path(const char* path);
std::string config_backup_temp_path(const char* path);

// Removes every line equal to text (whole line, any letter case), logging each.
void remove_equal_lines(const char* text);
// remove_equal_lines, then appends text as the last line.
void add_line(const char* text);
// Sets the variable through a SET line; mode 1 replaces an existing setting, every other
// mode only adds one when there is none. value is expanded.
void set_variable(const char* name, const char* value, int mode);
// Adds directory (expanded) to the list statement name (such as LIBPATH).
void add_to_list(const char* name, const char* directory);

// Applies the header's config_line_list, config_set_list and config_path_list to
// config_path and writes it back with config_backup_path. Nothing happens when the file
// cannot be loaded.
void apply_config_changes(const char* config_path, const char* config_backup_path);
// The same on the boot drive's CONFIG.SYS and CONFIG.NST.
void apply_config_changes();

}  // namespace pmsfx
