// The installation run's thread: log head, destination directories, the package loop with
// its status line, the end messages and the notification that the run is over.
#include "install/run.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "common/install_state.h"
#include "common/messages.h"
#include "install/destination.h"
#include "install/destination_check.h"
#include "install/engine_guard.h"
#include "install/install_log.h"
#include "install/installer_engine.h"
#include "install/kept_files.h"
#include "install/run_observer.h"
#include "install/run_processor.h"
#include "install/run_state.h"
#include "install/selection.h"
#include "payload/payload_reader.h"
#include "payload/variables.h"
#include "platform/cp/cp.h"
#include "platform/cp/error_text.h"

namespace pmsfx {
namespace {

std::atomic<bool> run_active{false};
// From the start of a run until its end has been dealt with: the removal after a failure,
// the end-of-run steps after success.
std::atomic<bool> run_open{false};
// True while the run's package extraction is going on.
std::atomic<bool> extracting{false};
// The run thread's message queue while it has one: a signal wakes its modal loops.
std::atomic<HMQ> run_queue{0};
std::atomic<int> stop_signal{0};
std::mutex thread_mutex;
TID run_thread = 0;
// The installation the run thread works for: set by start_installation before the thread
// starts, read by the thread once at its start.
Installation* run_target = nullptr;

void set_status_line(const std::string& text) {
  HWND status = install_window_control(kStatusLineId);
  if (status) WinSetWindowText(status, text.c_str());
}

void install_selected_packages(Installation& installation) {
  const int n = count_selected_packages(installation);
  if (n == 0) {
    info_box("No packages selected for installation!");
    return;
  }
  const int last = std::min(payload_header.package_count, kMaxPackages);
  int k = 0;
  for (int i = 1; i < last; ++i) {
    if (installation.package_selected[i] != 1) continue;
    ++k;
    locate_package(i);
    reset_engine();
    const std::size_t names = payload_header.package_names.size();
    const char* name =
        static_cast<std::size_t>(i) < names ? payload_header.package_names[i].c_str() : "";
    set_status_line(status_text(name, k, n));
    RunObserver* observer = run_observer();
    if (observer) observer->package_started(k, n, name);
    // After a failure the loop goes on: each later package stops before its first file.
    extracting = true;
    extract_package(nullptr);
    extracting = false;
    if (observer) observer->package_ended();
  }
}

}  // namespace

bool start_installation(Installation& installation, const char* page) {
  std::lock_guard lock(thread_mutex);
  if (run_active) return false;
  std::snprintf(installation.next_page, sizeof installation.next_page, "%s", page ? page : "");
  run_active = true;
  run_open = true;
  run_target = &installation;
  note_window_thread();
  TID tid = 0;
  if (DosCreateThread(&tid, run_installation, 0, CREATE_READY | STACK_SPARSE, kRunStackSize) !=
      NO_ERROR) {
    run_active = false;
    run_open = false;
    return false;
  }
  run_thread = tid;
  return true;
}

void APIENTRY run_installation(ULONG) {
  Installation& installation = *run_target;
  HAB anchor = WinInitialize(0);
  HMQ queue = WinCreateMsgQueue(anchor, 0);
  run_queue = queue;
  installation.state = 1;
  // A signal that came before the run could take note of it.
  if (stop_signal != 0) cancel_run();

  // Files an earlier run kept and never settled (it was killed) go back first.
  recover_kept_files(installation.install_log_path);
  errno = 0;
  if (!install_log_open(installation.install_log_path)) {
    const APIRET rc = errno ? os2_error_of_errno(errno) : ERROR_OPEN_FAILED;
    error_box("Log file \"%s\" open failed! Installation aborted!", installation.install_log_path);
    // The log is opened to be appended to, so a name not found is a folder missing.
    report_file_failure("cannot open the install log", installation.install_log_path,
                        rc == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : rc);
    fatal_exit(1);
  }
  write_log_head(payload_header.app_name.c_str(), payload_header.app_version.c_str());
  write_install_path_line(installation.install_path);

  {
    // The directories, the current directory and every package's extraction are the run's
    // alone until the last package is done.
    EngineHold hold;
    SharedProcessor processor;
    register_destination_handler();
    create_install_directories(installation);
    // Nothing is written unless the files land where the log will say they are.
    if (enter_install_path(installation))
      install_selected_packages(installation);
    else
      error_box("Error while creating directory \"%s\".", installation.install_path);
  }

  // A signal ends the program without a word from the run: the end is in the log.
  if (stop_signal == 0) {
    if (installation.abort_reason == 1)
      error_box("Error unpacking files, Installer may be corrupt!");
    else if (installation.abort_reason == 2)
      error_box("User aborted installation!");
  }
  int running = 1;
  if (installation.state.compare_exchange_strong(running, 3)) discard_kept_files();

  WinSendMsg(installation.install_window, kRunEndMessage, nullptr, nullptr);
  // Without an install window nobody handled the end; page changes must not stay blocked.
  run_active = false;
  // A signal whose end nobody could handle on the main thread is handled here.
  if (stop_signal != 0 && run_open) end_for_signal();
  run_open = false;
  run_queue = 0;
  WinDestroyMsgQueue(queue);
  WinTerminate(anchor);
}

bool run_in_progress() { return run_active; }

bool run_unsettled() { return run_open; }

void mark_run_settled() { run_open = false; }

bool run_extracting() { return extracting; }

int termination_signal() { return stop_signal; }

bool stop_run_for_signal(int signal_number) {
  int none = 0;
  stop_signal.compare_exchange_strong(none, signal_number);
  if (!run_open) return false;
  cancel_run();
  // Whatever waits for an answer (the overwrite question, a message box, an end-of-run
  // question) ends: every modal loop of those threads leaves on WM_QUIT.
  if (HMQ queue = run_queue) WinPostQueueMsg(queue, WM_QUIT, nullptr, nullptr);
  if (HMQ main = WinQueryWindowHMQ(current_installation().install_window))
    WinPostQueueMsg(main, WM_QUIT, nullptr, nullptr);
  return true;
}

void mark_run_handled() { run_active = false; }

void cancel_run() {
  if (!run_active) return;
  current_installation().abort_reason = 2;
  current_installation().state = 2;
  installer_engine().control().set(ArchiveStatus::kCancelled);
}

void settle_run_after_loop(HAB anchor) {
  if (!run_in_progress()) return;
  cancel_run();
  // The loop has taken its WM_QUIT; the run's notifications still arrive as sends, which a
  // peek serves. Another WM_QUIT (a second close) changes nothing here.
  QMSG msg;
  while (run_in_progress()) {
    if (WinPeekMsg(anchor, &msg, NULLHANDLE, 0, 0, PM_REMOVE)) {
      if (msg.msg != WM_QUIT) WinDispatchMsg(anchor, &msg);
    } else {
      DosSleep(5);
    }
  }
  join_run_thread();
}

void join_run_thread() {
  TID tid;
  {
    std::lock_guard lock(thread_mutex);
    tid = run_thread;
    run_thread = 0;
  }
  if (tid) DosWaitThread(&tid, DCWW_WAIT);
}

void create_install_directories(const Installation& installation) {
  // A relative or odd path names no place of its own: nothing is created for it.
  if (is_plain_absolute_path(installation.install_path))
    create_directory_chain(installation.install_path, true);
}

bool enter_install_path(Installation& installation) {
  if (installation.install_path[0] >= 'a' && installation.install_path[0] <= 'z')
    installation.install_path[0] -= 'a' - 'A';
  if (!is_plain_absolute_path(installation.install_path)) return false;
  if (DosSetDefaultDisk(static_cast<ULONG>(installation.install_path[0] - 64)) != NO_ERROR)
    return false;
  if (DosSetCurrentDir(installation.install_path) != NO_ERROR) return false;
  return current_directory_is(installation.install_path);
}

int count_selected_packages(const Installation& installation) {
  const int last = std::min(payload_header.package_count, kMaxPackages);
  int n = 0;
  for (int i = 1; i < last; ++i)
    if (installation.package_selected[i] == 1) ++n;
  return n;
}

std::string status_text(const char* package_name, int k, int n) {
  char text[512];
  std::snprintf(text, sizeof text,
                "Copying Files for %s %d/%d, Press \"Exit Installation\" to Abort.", package_name,
                k, n);
  return text;
}

}  // namespace pmsfx
