// The destination of a run and the user path, created and checked before anything is
// written below them: a run whose files would land somewhere else (an unmapped drive, a name
// OS/2 refuses, a path through a file, a relative path, a link off the drive) fails instead.
#pragma once

#include <string>

namespace pmsfx {

// True for a drive letter, ":\" and components that are neither empty, "." nor ".." (one
// trailing backslash allowed): the only form of a destination whose log lines name exactly
// the places written.
bool is_plain_absolute_path(const char* path);

// Creates every directory on the way to path (and path itself when with_last), writing
// "<NewDir>,%s" for each one this call created, outermost first.
void create_directory_chain(const char* path, bool with_last);

// The fully qualified name of path is path itself (letter case aside): nothing on the way is
// a file, a link off the drive or a name OS/2 refuses. When it exists it is a directory.
bool directory_is_where_named(const char* path);

// Whether the current drive and directory are path (letter case aside).
bool current_directory_is(const char* path);

// Before the first entry that names USERDIR is written: a non-empty user_path must be a
// plain absolute path; the directories on its way are created and it is checked (the user
// path itself is created by the entries, which log it as they always did). Otherwise "Error while
// creating directory "%s"." with the user path and status kWriteError; false. Checked once
// per user path until forget_checked_user_path.
bool check_user_path();
void forget_checked_user_path();

}  // namespace pmsfx
