// The install log (C:\OS2\INSTALL\DODODI.LOG with the boot drive letter): one section per
// installation run, each line a tag in angle brackets ended by CR LF. The stream is opened
// once per run for binary appending and every line is flushed to the system as soon as it
// is written, so a run that dies at any moment leaves a log naming every complete file.
#pragma once

#include <cstdint>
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

// Lines that the removal after an abort passes over (it acts only on "<FileInst>" and stops
// at "<End>"), read back by the installed-sections reader:
// "<InstallPath>,%s\r\n" right after the section head: the destination (install_path).
bool write_install_path_line(const char* destination);
// "<FileCRC>,%08X,%llu\r\n" right after a file's "<FileInst>" line, once the file is
// complete: its CRC-32 (the common one) and size in bytes.
bool write_file_crc_line(std::uint32_t crc, std::uint64_t size);
// "<WPSReplaced>,%s\r\n" right after the line of a desktop object that replaced an existing
// object of the same id.
bool write_wps_replaced_line(const char* object_id);
// "<Completed>\r\n": the run completed, its desktop and CONFIG.SYS steps done.
bool write_completed_line();

// An uninstall appends a section of its own to the log: write_uninstall_head
// ("[%s]\r\n<Version>,%s\r\n"), the uninstall's own lines, and at its end
// write_uninstalled_line ("<Uninstalled>,%s\r\n" with the destination), which marks the
// last installed section of that product there as uninstalled. No "<Start>" line: a section
// without one is never taken for an installation.
bool write_uninstall_head(const char* app_name, const char* app_version);
bool write_uninstalled_line(const char* destination);

// After an aborted run (the stream already closed): reads the log at log_path and deletes
// every file of the last section whose header line contains app_name and whose <Version>
// line contains app_version, up to the first "<End>". Each file attempted lowers
// files_done by one and sends WM_USER to install_window.
void remove_installed_files(const char* log_path, const char* app_name, const char* app_version);
// The same with the log path and the header of the payload in hand.
void remove_installed_files();

}  // namespace pmsfx
