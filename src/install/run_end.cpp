// The main thread's side of the run: the progress slider and the end-of-run steps.
#include <strings.h>

#include <csignal>
#include <cstring>

#include "common/install_state.h"
#include "common/messages.h"
#include "install/config_sys.h"
#include "install/desktop_objects.h"
#include "install/install_log.h"
#include "install/installer_engine.h"
#include "install/kept_files.h"
#include "install/run.h"
#include "install/run_state.h"
#include "payload/payload_reader.h"

namespace pmsfx {
namespace {

// Length of the slider's shaft in pixels, asked for once.
LONG slider_length = 0;

bool is_no(const std::string& value) { return strcasecmp(value.c_str(), "no") == 0; }

// A step whose header switch reads "no" happens without the question.
bool confirmed(const std::string& ask_switch, const char* question) {
  return is_no(ask_switch) || ask_yes_no(question);
}

// "<Removed>" and "<End>", the log closed, the files of this run deleted and the files it
// replaced put back.
void remove_run_files() {
  install_log_printf("<Removed>\r\n<End>\r\n");
  install_log_close();
  remove_installed_files();
  restore_kept_files();
}

const char* signal_name(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "signal";
  }
}

bool stopping() { return termination_signal() != 0; }

}  // namespace

bool ask_yes_no(const char* text) {
  constexpr ULONG kQuestionStyle = MB_YESNO | MB_INFORMATION | MB_SYSTEMMODAL | MB_MOVEABLE;
  return WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, payload_header.installer_title.c_str(), 0,
                       kQuestionStyle) == MBID_YES;
}

void reset_slider_length() { slider_length = 0; }

void on_progress() {
  if (installer_engine().single_file()) return;
  const MPARAM arm = MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE);
  if (slider_length == 0)
    slider_length = SHORT2FROMMR(
        WinSendMsg(current_installation().progress_slider, SLM_QUERYSLIDERINFO, arm, nullptr));
  const int count = payload_file.package_file_count;
  LONG position = 0;
  if (count != 0)
    position = static_cast<LONG>(static_cast<double>(payload_file.files_done) / count *
                                 static_cast<double>(slider_length));
  WinSendMsg(current_installation().progress_slider, SLM_SETSLIDERINFO, arm,
             MPFROMLONG(position - 1));
}

void end_for_signal() {
  const int signal_number = termination_signal();
  if (run_unsettled()) {
    install_log_printf("<Signal>,%s\r\n", signal_name(signal_number));
    if (current_installation().state != 3) remove_run_files();
    mark_run_settled();
  }
  fatal_exit(128 + signal_number);
}

void finish_run() {
  mark_run_handled();
  if (current_installation().state != 3) {
    // A signal answers Yes without asking, also when it came while the question was open.
    if (stopping()) end_for_signal();
    const bool remove = ask_yes_no("Do you wish to delete the files that were already copied?");
    if (stopping()) end_for_signal();
    if (remove)
      remove_run_files();
    else
      discard_kept_files();  // what was copied stays; what nothing replaced goes back
    fatal_exit(1);
  }
  const PayloadHeader& h = payload_header;
  if (stopping()) end_for_signal();
  if (!h.program_list.empty() || !h.folder_list.empty() || !h.shadow_list.empty()) {
    if (confirmed(h.ask_desktop, "Do you wish to make WPS items on your desktop?") && !stopping())
      create_desktop_objects();
  }
  if (stopping()) end_for_signal();
  if (!h.config_set_list.empty() || !h.config_path_list.empty() || !h.config_line_list.empty()) {
    if (confirmed(h.ask_config, "Do you wish to add the required entries to your CONFIG.SYS?") &&
        !stopping())
      apply_config_changes();
  }
  if (stopping()) end_for_signal();
  write_completed_line();
  mark_run_settled();
}

}  // namespace pmsfx
