// The install log (C:\OS2\INSTALL\DODODI.LOG with the boot drive letter): one section per
// installation run, each line a tag in angle brackets ended by CR LF. The stream is opened
// once per run for binary appending and every line is flushed to the system as soon as it
// is written, so a run that dies at any moment leaves a log naming every complete file.
#pragma once

#include <cstdio>

#include "common/installation.h"

namespace pmsfx {

// The stream is the installation's (Installation::log).
// Opens path (an OS/2 path) for binary appending. False when it cannot be opened.
bool install_log_open(const char* path);
bool install_log_is_open();
// Formats one or more complete lines into the stream and flushes them; does nothing when
// no log is open. False when the lines could not be written (a full disk): a caller that
// logs a file it created must not keep a file the log does not name.
bool install_log_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Flushes and closes the stream; no log is open afterwards.
void install_log_close();

// "[%s]\r\n<Version>,%s\r\n<Start>\r\n": the three lines that begin a run's section.
void write_log_head(const char* app_name, const char* app_version);

// After an aborted run (the stream already closed): reads the log at log_path and deletes
// every file of the last section whose header line contains app_name and whose <Version>
// line contains app_version, up to the first "<End>". Each file attempted lowers
// files_done by one and sends WM_USER to install_window.
void remove_installed_files(const char* log_path, const char* app_name, const char* app_version);
// The same with the log path and the header of the payload in hand.
void remove_installed_files();

}  // namespace pmsfx
