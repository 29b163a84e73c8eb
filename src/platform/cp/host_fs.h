// The one place where the Control Program stand-in touches host files. Every creation, write,
// read, directory creation, rename, removal and change of stamps or attributes goes through
// these functions, so a test hook (cp_set_fault_hook) sees each of them. They return what the
// system call returns (-1 with errno set on failure).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace pmsfx::cp {

// flags as for open(2); O_CLOEXEC is always added. Creating or truncating counts as a
// creation, opening for writing as a write, anything else as a read.
int host_open(const std::string& path, int flags, mode_t mode = 0666);
ssize_t host_read(int fd, const std::string& path, void* buf, size_t n);
// Writes all of buf unless an error stops it.
ssize_t host_write(int fd, const std::string& path, const void* buf, size_t n);
int host_mkdir(const std::string& path, mode_t mode = 0777);
int host_rename(const std::string& from, const std::string& to);
int host_unlink(const std::string& path);
int host_rmdir(const std::string& path);
// times as for utimensat(2) (no link following); UTIME_OMIT leaves a stamp.
int host_set_times(const std::string& path, const struct timespec times[2]);
int host_chmod(const std::string& path, mode_t mode);
int host_set_xattr(const std::string& path, const char* name, const std::string& value);
// Reads an extended attribute of any length; false (errno set) when it is missing or
// unsupported.
bool host_get_xattr(const std::string& path, const char* name, std::string& value);
int host_remove_xattr(const std::string& path, const char* name);
// The same two on an open file (path names it for the hook).
int host_fset_times(int fd, const std::string& path, const struct timespec times[2]);
int host_fset_xattr(int fd, const std::string& path, const char* name, const std::string& value);

}  // namespace pmsfx::cp
