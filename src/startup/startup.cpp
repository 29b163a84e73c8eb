/*
 * Brings the installer from process start to its exit code. installer_main sets up the window
 * system, the message sink, the screenshots and the response player, then start_up opens the
 * payload and loads its header, and the maintenance option decides which flow runs. The order
 * matters: start_up can already show message boxes, so whatever answers or photographs them has to
 * be in place before it. The flows in turn read the header and the installation that start_up
 * fills in.
 */
#include "startup/startup.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/messages.h"
#include "install/run.h"
#include "payload/payload_reader.h"
#include "payload/variables.h"
#include "platform/pm/display/display.h"
#include "platform/pm/pm.h"
#include "script/run_hook.h"
#include "startup/host_options.h"
#include "startup/message_box_sink.h"
#include "startup/page_flow.h"
#include "startup/response/response_player.h"
#include "startup/run_report.h"
#include "startup/screenshots.h"
#include "startup/uninstall_flow.h"
#include "uninstall/maintenance.h"

namespace pmsfx {
namespace {

// A response run reads its steps before anything is shown; a file that cannot be played
// ends the program at once.
void start_response_player() {
  const bool headless = host_options.display == DisplayMode::headless;
  // Without a response file the screenshot answerers stand alone. With one, the player installs
  // its own answerers, and the pictures are taken through its on_open callback instead.
  if (host_options.response_file.empty()) {
    if (screenshots_wanted()) install_screenshot_answerers(headless);
    return;
  }
  std::vector<response::Step> steps;
  std::string message;
  if (!response::load_response_file(host_options.response_file, steps, message)) {
    std::fprintf(stderr, "pmsfx-stub: %s\n", message.c_str());
    fatal_exit(response::kResponseExitCode);
  }
  // Copies and bytes are an installation run's to report.
  if (host_options.maintenance == Maintenance::none) start_run_report();
  response::PlayerSettings settings;
  settings.file_name = host_options.response_file;
  settings.headless = headless;
  if (screenshots_wanted()) settings.on_open = take_screenshots;
  response::start_player(std::move(steps), std::move(settings));
}

}  // namespace

// A null or empty start_path goes straight to the fallback. Read permission is enough, as the file
// is wanted for its payload. The result is never null: with nothing readable and no start_path it
// is an empty string.
const char* own_executable_path(const char* start_path, const char* fallback) {
  if (start_path && *start_path && access(start_path, R_OK) == 0) return start_path;
  if (fallback && access(fallback, R_OK) == 0) return fallback;
  return start_path ? start_path : "";
}

void start_up(const char* executable_path) {
  if (!open_payload_file(executable_path)) {
    info_box("Could not open SFX archive for reading!");
    fatal_exit(kExitNoExecutable);
  }
  if (load_header() != 1) {
    info_box("Could not load all required variables!");
    fatal_exit(kExitNoTerminator);
  }
  // The default path first, then the boot drive: its letter replaces the path's own.
  set_path(current_installation().install_path, payload_header.default_path);
  detect_boot_drive(current_installation());
  check_install_log_folder(current_installation());
}

int installer_main(const char* start_path) {
  HAB anchor = WinInitialize(0);
  HMQ queue = WinCreateMsgQueue(anchor, 0);
  if (host_options.display == DisplayMode::x11) {
    // The display is opened before anything can show a window. A failure goes to stderr, since
    // there is no screen for a message box.
    std::string reason;
    if (!pm_display_open_x11(reason)) {
      std::fprintf(stderr, "pmsfx-stub: %s (--display headless runs without one)\n",
                   reason.c_str());
      return kUsageExitCode;
    }
  }
  install_pm_message_sink();
  // Has to come before start_response_player, which asks screenshots_wanted to decide how pictures
  // are taken.
  set_screenshot_folder(host_options.screenshots_dir);
  set_runs_skipped(host_options.no_run);
  if (!host_options.screenshots_dir.empty()) {
    std::error_code ignored;  // a folder that cannot be made just gets no pictures
    std::filesystem::create_directories(host_options.screenshots_dir, ignored);
  }
  start_response_player();
  if (host_options.display == DisplayMode::headless)
    watch_headless_end(!host_options.response_file.empty());
  start_up(own_executable_path(start_path));
  int code = 0;
  const char* path = host_options.maintenance_path.c_str();
  // Built only after start_up, because it points into the strings of the loaded header and does
  // not copy them.
  const Product product{payload_header.app_name.c_str(), payload_header.app_version.c_str()};
  switch (host_options.maintenance) {
    case Maintenance::none:
      code = run_page_flow(anchor);
      break;
    case Maintenance::installed:
      code = list_installed_products(stdout, current_installation().install_log_path);
      break;
    case Maintenance::verify:
      code = verify_installed_product(stdout, product, path);
      break;
    case Maintenance::repair:
      code = repair_installed_product(stdout, product, path);
      break;
    case Maintenance::uninstall:
      code = run_uninstall_flow(anchor, host_options.maintenance_path);
      break;
  }
  // Flushed before the signal check, so the output of a list, verify or repair is written even if
  // the program ends there.
  std::fflush(stdout);
  // The loop ended because a signal asked the program to end.
  if (termination_signal() != 0) end_for_signal();
  pm_display_close();
  WinDestroyMsgQueue(queue);
  WinTerminate(anchor);
  return code;
}

}  // namespace pmsfx
