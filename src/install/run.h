// The installation run: the selected packages copied into install_path on a thread of its
// own, with the install log head, the destination directories, the status line and the end
// messages; and the main thread's side of its notifications (progress slider, end of run).
#pragma once

#include <string>

#include "common/installation.h"
#include "platform/pm/pm.h"

namespace pmsfx {

// Notifications sent to install_window (synchronously).
inline constexpr ULONG kProgressMessage = WM_USER;          // files_done changed
inline constexpr ULONG kRunEndMessage = WM_USER + 1;        // the run is over
inline constexpr ULONG kViewerClosedMessage = WM_USER + 2;  // the text viewer was closed
inline constexpr ULONG kSkippedRunMessage = WM_USER + 3;    // previews: next_page, no run

// The install window's child that shows which package is being copied.
inline constexpr ULONG kStatusLineId = 358;
// Stack the run thread asks for.
inline constexpr ULONG kRunStackSize = 32768;

// inst_start: next_page = page (cut at 99 characters), then run_installation on a new
// thread; returns at once. False when the thread could not be started, or while a run is
// still in progress (a second run would share its engine and state): nothing starts then.
bool start_installation(Installation& installation, const char* page);

// The run thread's body (argument unused): it works for the installation start_installation
// was given.
void APIENTRY run_installation(ULONG);

// True from start_installation until the main thread begins handling the end of the run
// (finish_run), or until the run thread ends when nobody handled it.
bool run_in_progress();

// True from start_installation until the end of the run has been dealt with (the removal
// after a failure, the end-of-run steps after success): a signal in this time rolls the run
// back instead of ending the program at once.
bool run_unsettled();
// What the end of a completed run calls once its steps are done.
void mark_run_settled();
// True while the run's package extraction is going on: an interrupt then is the run's
// "User break".
bool run_extracting();

// The signal that ends the program, 0 while none has come.
int termination_signal();
// A termination signal (or an interrupt outside the run's extraction): records it and, when
// a run is unsettled, cancels it without a question and makes every open question of the run
// and of the main thread give up, so that the end of the run rolls it back and ends the
// program (end_for_signal). False when no run is unsettled: the caller ends the program.
bool stop_run_for_signal(int signal_number);
// The end of a run stopped by a signal: a run that did not complete is rolled back as Yes
// to the removal question would (a "<Signal>" line, "<Removed>" and "<End>", the files
// deleted and the kept files put back); a completed one keeps its files. Then the program
// ends with 128 + the signal number.
[[noreturn]] void end_for_signal();

// Ends the running installation as Cancel in the overwrite question does: the entry being
// written stops and its partial file is deleted, later entries and packages are skipped, and
// the run ends as "User aborted installation!". Nothing when no run is in progress.
void cancel_run();

// For the end of the message loop (a top-level window was closed) while a run is still in
// progress: cancels it as the "Exit Installation" button does and keeps serving the run's
// messages until it has ended, so no file is left half written. The end of the cancelled run
// then asks the removal question and ends the program with exit code 1. Returns at once when
// no run is in progress.
void settle_run_after_loop(HAB anchor);

// Waits until the run thread has ended (after its WM_USER + 1 has been handled); returns at
// once when none was started. For the program's end and for tests.
void join_run_thread();

// Steps of the run, in the order it takes them.
// Creates every directory on the way to install_path and install_path itself, writing
// "<NewDir>" for each one this call created, outermost first; nothing for a path that is not
// plain absolute.
void create_install_directories(const Installation& installation);
// Upper-cases install_path's drive letter, makes its drive current and enters it. False when
// install_path is not a plain absolute path (destination_check.h) or the current drive and
// directory are not install_path afterwards: nothing may be written then.
bool enter_install_path(Installation& installation);
// Selected installable packages (1 to package_count - 1).
int count_selected_packages(const Installation& installation);
// "Copying Files for NAME K/N, Press "Exit Installation" to Abort."
std::string status_text(const char* package_name, int k, int n);

// installer_hook's WM_USER: moves progress_slider to files_done / package_file_count of its
// length, minus one pixel. Ignored during single-file extractions.
void on_progress();
// Forgets the slider length asked for on the first progress notification (tests).
void reset_slider_length();

// installer_hook's WM_USER + 1, up to the next page: after a failure the removal question
// and exit code 1 (does not return); after success the desktop and CONFIG.SYS steps. Returns
// only after a completed run. From its start, run_in_progress() is false.
void finish_run();
// What finish_run does first: page changes are allowed again.
void mark_run_handled();

// A yes/no question owned by the desktop under installer_title (MB_YESNO | MB_INFORMATION |
// MB_SYSTEMMODAL | MB_MOVEABLE); true on Yes.
bool ask_yes_no(const char* text);

}  // namespace pmsfx
