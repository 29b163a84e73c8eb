// Files a reinstall replaces are kept until the run has ended: the old file is renamed, in its
// own folder, to a hidden name, and the log names it in a "<FileKept>" line of its own (the
// removal reader acts only on "<FileInst>" and passes over it). A removal after a failed or
// cancelled run puts every kept file back; a completed run deletes them. A run that was
// killed outright leaves them named in the log; the next run of any installer puts them back
// before it starts.
#pragma once

#include <string>

namespace pmsfx {

// The hidden name a file is kept under: ".pmsfx-kept." in front of its name, same folder.
std::string kept_name(const std::string& path);

// Before the run replaces the existing file name (after the question): keeps it under its
// hidden name and logs "<FileKept>,PATH". True when it is kept (nothing is left to remove);
// false when the caller removes it as before: outside a run's logging, for a read-only file
// (which cannot be replaced), or when the rename fails.
bool keep_replaced_file(const char* name);

// Every file kept by this run goes back under its own name (what this run put there is
// deleted first).
void restore_kept_files();
// The run keeps what it copied: the kept files are deleted, except where nothing took the
// old file's place (the entry being written when the run stopped), where it goes back.
void discard_kept_files();

// At the start of a run, before its log is opened for appending: every file that a "<FileKept>"
// line of the log at log_path names and whose hidden copy is still there is put back.
void recover_kept_files(const char* log_path);

}  // namespace pmsfx
