// The installation: everything one run of the installer shares between its layers and
// between its two threads, in one object instead of globals.
//
// Threads. The main thread runs the pages, the dialogs and the end of the run; the run
// thread (start_installation) creates the directories, writes the log and extracts the
// packages. Fields that both touch while the run goes on are atomics. Every other field is
// handed over at two points that order memory as TSan sees it: the thread's start (the main
// thread's writes before start_installation are seen by the run) and the run's synchronous
// WM_USER + 1 to install_window (the run's writes before it are seen by the main thread,
// which touches them only from then on). The run's WM_USER progress sends and the overwrite
// question are synchronous sends too, so what the run wrote before each is seen by the
// handler.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/limits.h"
#include "common/variable_store.h"

namespace pmsfx {

// The install log's stream: null while no log is open (before a run, or after the removal
// has closed it).
struct InstallLog {
  std::FILE* stream = nullptr;
};

// A text file as a table of lines without their line ends.
struct TextFileBuffer {
  std::vector<std::string> lines;
  // The path the lines were loaded from (used in log lines); empty when loading failed.
  std::string path;
};

// The directory chooser's state: what the user is browsing for the destination.
struct ChooserState {
  // Directory being browsed (starts as "C:\").
  char dir[kPathCapacity] = "C:\\";
  // Drive number (3 = C:) of each drive list item, in list order.
  int drive_numbers[kMaxChooserDrives] = {};
  int drive_count = 0;
};

// A window handle of the window system (HWND, a 32-bit handle); this layer keeps it as the
// integer it is so that it does not depend on the window system.
using WindowHandle = std::uint32_t;

struct Installation {
  // Paths and variables. Set by the start-up and the pages on the main thread before the
  // run; the run thread reads them (and upper-cases install_path's drive letter before it
  // enters it), the main thread again after the run.
  char install_path[kPathCapacity] = "";  // "%INSTALLPATH%"
  char user_path[kPathCapacity] = "";     // "%USERPATH%"
  char boot_drive[2] = "C";               // "%BOOTDRIVE%"
  // Fixed paths; their first character becomes the boot drive letter at start.
  char config_sys_path[sizeof "C:\\CONFIG.SYS"] = "C:\\CONFIG.SYS";
  char config_backup_path[sizeof "C:\\CONFIG.NST"] = "C:\\CONFIG.NST";
  char install_log_path[sizeof "C:\\OS2\\INSTALL\\DODODI.LOG"] = "C:\\OS2\\INSTALL\\DODODI.LOG";
  // Named values of the page scripts (main thread only).
  VariableStore variables;
  // The directory chosen by the last enter_temp_directory (main thread only).
  char temp_directory[kPathCapacity] = "";

  // Package selections: filled on the main thread by the package selection before a run;
  // read by the run and by the end-of-run steps. Index = package index; 1 means install
  // this package. Package 0 is never installed.
  int package_selected[kMaxPackages] = {};
  // 1 when the last confirmed choice selected at least one package, 0 otherwise.
  int any_package_selected = 0;

  // The install log: opened and written by the run thread, then by the end of the run on
  // the main thread.
  InstallLog log;
  // The CONFIG.SYS table of the one edit in progress (main thread, at the end of the run).
  TextFileBuffer config_buffer;

  // The page's top-level window that receives the run's notifications (WM_USER progress,
  // WM_USER + 1 end of run); its child 258 is disabled while the overwrite question is open.
  // Set by the page on the main thread; read by the run thread, the text viewer's thread and
  // the signal watcher's thread.
  std::atomic<WindowHandle> install_window{0};
  // The slider that shows the progress of the current package: set by the page and read by
  // the progress handler, both on the main thread.
  std::atomic<WindowHandle> progress_slider{0};
  // Page script to run after a completed run: set before the run thread starts, read by the
  // main thread at the end of the run.
  char next_page[100] = {};

  // 0 none, 1 running, 2 failed or cancelled, 3 completed. Written by the run thread, the
  // main thread (Exit Installation) and the signal watcher's thread (cancel_run).
  std::atomic<int> state{0};
  // 0 none, 1 error, 2 cancelled by the user. Written by the same three.
  std::atomic<int> abort_reason{0};

  ChooserState chooser;
};

// The installation of this process. The start-up, the pages' functions called back by the
// REXX interpreter, the window procedures called back by the window system and the signal
// handler cannot be handed a reference by their callers; they reach the installation here.
// Everything called from those entry points takes the reference it is given.
Installation& current_installation();

// Makes installation the current one for as long as this object lives (tests give each case
// a fresh installation this way); the previous one is current again afterwards.
class ScopedInstallation {
 public:
  explicit ScopedInstallation(Installation& installation);
  ~ScopedInstallation();
  ScopedInstallation(const ScopedInstallation&) = delete;
  ScopedInstallation& operator=(const ScopedInstallation&) = delete;

 private:
  Installation* previous_;
};

}  // namespace pmsfx
