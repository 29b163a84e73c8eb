// Destination files and directories of an extraction, and the overwrite question.
#pragma once

#include <cstdint>
#include <string>

namespace pmsfx {

// Answers of the overwrite question (dialog 269).
inline constexpr int kConfirmYes = 0;
inline constexpr int kConfirmAll = 1;
inline constexpr int kConfirmNo = 2;
inline constexpr int kConfirmCancel = 3;

// Dialog 269 and its controls.
inline constexpr unsigned kConfirmDialogId = 269;
inline constexpr unsigned kConfirmYesId = 265;
inline constexpr unsigned kConfirmNoId = 266;
inline constexpr unsigned kConfirmCancelId = 267;
inline constexpr unsigned kConfirmAllId = 268;
inline constexpr unsigned kConfirmTextId = 270;
// The install window's child that is disabled while the question is open.
inline constexpr unsigned kInstallWindowGuardedChild = 258;

// Formats the question (at most 1023 characters) and asks it with dialog 269 over the
// install window; returns kConfirmYes .. kConfirmCancel. Cancel also marks the run as
// cancelled by the user. When the header's ask_overwrite is "no" (any case), returns
// kConfirmAll without asking.
int ask_confirm(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same question whatever ask_overwrite says: for questions about the user's own data
// (an uninstall's changed files), which that switch does not cover.
int ask_confirm_always(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prepares the entry name (after USERDIR replacement) for writing: creates its missing
// parents, creates directory entries (attribute bit 0x10), asks before replacing an
// existing file, removes it and opens the new file. Returns a writable handle (0 or more)
// or a negative value when nothing is to be written for this entry.
int open_destination(const char* name, std::uint32_t attributes);

// Creates every missing directory on the way to name, logging each one created.
void make_parent_dirs(const char* name);

// Deletes the file or empty directory at path (releasing a module in use if need be).
// 0 when it is gone, 1 when it could not be removed (the user has been told).
int remove_path(const char* path);

// The full path that a name (relative to install_path, the current directory of a run) is
// written to, for log lines, so that the removal deletes exactly what was written: a name
// with a drive and a backslash as it stands; a name with a leading backslash on the current
// drive; a name with a drive and no backslash below that drive's current directory; any
// other name joined to install_path with one backslash. "." components are left out.
std::string logged_path(const char* name);

// Gives the installer's engine its host (installer_engine.h), which opens files through
// open_destination. The run and the single-file extractions call it once before extracting.
void register_destination_handler();

}  // namespace pmsfx
