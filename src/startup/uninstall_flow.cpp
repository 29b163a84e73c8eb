/*
 * Removes an installed product, working from the install log and the payload's own entries.
 * run_uninstall_flow reads the log, chooses the section to remove, plans, asks the user, carries
 * the plan out under a progress window and reports the outcome. Up to the user's yes nothing is
 * changed, so each earlier failure can simply return. Details go to stderr in full and to the
 * closing message box in short. The exit code is 0 when the product was removed or the user
 * declined.
 */
#include "startup/uninstall_flow.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/installation.h"
#include "common/messages.h"
#include "install/destination.h"
#include "install/install_log.h"
#include "install/run.h"
#include "install/run_state.h"
#include "payload/payload_reader.h"
#include "payload/variables.h"
#include "platform/cp/cp.h"
#include "startup/screenshots.h"
#include "toolkit/toolkit.h"
#include "uninstall/installed_sections.h"
#include "uninstall/payload_entries.h"
#include "uninstall/uninstall_plan.h"
#include "uninstall/uninstall_run.h"

namespace pmsfx {
namespace {

constexpr int kNotRemoved = 1;
// A code of its own, so a script can tell "name a destination" from a removal that failed.
constexpr int kChooseDestination = 4;
// Items of one kind named in a message box; the rest are counted (stderr names them all).
constexpr std::size_t kListedInBox = 8;
constexpr ULONG kProgressTextId = 359;
constexpr ULONG kProgressSliderId = 360;

// The progress window: what is being removed, the file last removed and a slider.
class ProgressWindow {
 public:
  explicit ProgressWindow(const InstalledSection& section) {
    frame_ = bk_window_new(HWND_DESKTOP, payload_header.installer_title.c_str(),
                           FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER);
    HWND column = bk_box_new(BOXVERT, 5);
    bk_box_pack_start(frame_, column, 0, 0, TRUE, TRUE, 0);
    std::string heading =
        "Removing " + section.name + " " + section.version + " from " + section.destination;
    HWND text = bk_text_new(heading.c_str(), kProgressTextId);
    bk_box_pack_start(column, text, 380, 20, TRUE, FALSE, 5);
    status_ = bk_text_new("", kStatusLineId);
    bk_box_pack_start(column, status_, 380, 20, TRUE, FALSE, 5);
    slider_ = bk_slider_new(kProgressSliderId);
    bk_box_pack_start(column, slider_, 380, 30, TRUE, FALSE, 5);
    bk_window_set_pos_size(frame_, 200, 200, 420, 140);
    bk_window_show(frame_);
    current_installation().install_window = frame_;  // the changed-file question sits over it
    // Serves the messages waiting so far, so the window can paint before the first file is
    // removed.
    pump();
  }
  ~ProgressWindow() {
    // Cleared before the window is destroyed, so the installation does not keep the handle of a
    // window that is gone.
    current_installation().install_window = NULLHANDLE;
    bk_window_destroy(frame_);
  }

  void show(const std::string& path, std::size_t done, std::size_t total) {
    std::string text =
        "Removed " + std::to_string(done) + " of " + std::to_string(total) + ": " + path;
    bk_window_set_text(status_, text.c_str());
    const MPARAM arm = MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE);
    // The slider is asked for its length at the first call, and the answer is kept. The upper half
    // of the reply holds the range, the lower half the arm position.
    if (length_ == 0)
      length_ = SHORT2FROMMR(WinSendMsg(slider_, SLM_QUERYSLIDERINFO, arm, nullptr));
    // Dividing as double matters: as whole numbers, done / total would be 0 until the last file.
    // Arm positions count from 0, so with a length of 200 half the files put the arm at 99 and all
    // of them at 199, the last position. An empty plan counts as finished.
    const LONG position =
        total == 0 ? length_ : static_cast<LONG>(static_cast<double>(done) / total * length_);
    WinSendMsg(slider_, SLM_SETSLIDERINFO, arm, MPFROMLONG(position - 1));
    pump();
  }

 private:
  // The work runs on the window's own thread: its paint and input messages are served
  // between files.
  static void pump() {
    QMSG message;
    // Peeking does not wait, so the loop ends once the queue is empty and the removal goes on.
    // PM_REMOVE takes each message off the queue; without it the same one would come back again
    // and again.
    while (WinPeekMsg(bk_anchor(), &message, NULLHANDLE, 0, 0, PM_REMOVE))
      WinDispatchMsg(bk_anchor(), &message);
  }

  HWND frame_ = NULLHANDLE;
  HWND status_ = NULLHANDLE;
  HWND slider_ = NULLHANDLE;
  LONG length_ = 0;
};

// Lines for a message box: at most kListedInBox of the items, then how many more.
void add_list(std::string& text, const char* heading, const std::vector<std::string>& items) {
  // An empty list adds no heading either, so callers can pass each list without a test. Ten items
  // give eight lines and "(and 2 more)"; exactly eight give no such line.
  if (items.empty()) return;
  text += "\n\n";
  text += heading;
  for (std::size_t i = 0; i < items.size() && i < kListedInBox; ++i) text += "\n" + items[i];
  if (items.size() > kListedInBox)
    text += "\n(and " + std::to_string(items.size() - kListedInBox) + " more)";
}

void print_list(const char* what, const std::vector<std::string>& items) {
  for (const std::string& item : items)
    std::fprintf(stderr, "pmsfx-stub: %s: %s\n", what, item.c_str());
}

// Returns the exit code along with showing the box, so choose_section can store it in one step.
int say_not_installed(const std::string& path) {
  if (path.empty())
    info_box("%s is not installed.", payload_header.app_name.c_str());
  else
    info_box("%s is not installed in %s.", payload_header.app_name.c_str(), path.c_str());
  return kNotRemoved;
}

// Returns null after telling the user why, and only then sets code. Otherwise the result points
// into sections, which must stay alive and unchanged while it is used. With a path, the last
// section for that product and place is taken; without one, the product must be installed in
// exactly one place, as the flow does not guess between several.
const InstalledSection* choose_section(const std::vector<InstalledSection>& sections,
                                       const std::string& path, int& code) {
  const std::string& name = payload_header.app_name;
  if (!path.empty()) {
    const InstalledSection* section = last_installed_section(sections, name, path);
    if (!section) code = say_not_installed(path);
    return section;
  }
  std::vector<std::string> destinations = installed_destinations(sections, name);
  if (destinations.empty()) {
    code = say_not_installed(path);
    return nullptr;
  }
  if (destinations.size() > 1) {
    std::string text = name +
                       " is installed in more than one place. Name the one to remove: "
                       "setup --uninstall PATH";
    add_list(text, "Installed in:", destinations);
    print_list("installed in", destinations);
    // The text goes in as an argument, not as the format, because a product name or path may hold
    // a percent sign.
    info_box("%s", text.c_str());
    code = kChooseDestination;
    return nullptr;
  }
  return last_installed_section(sections, name);
}

// The whole install log; true also when there is none (nothing is installed then).
bool read_whole_log(const char* log_path, std::string& text) {
  std::FILE* in = cp_fopen(log_path, "rb");
  if (!in) {
    FILESTATUS3 info;
    // The open failed. If the path can still be queried, the log exists but cannot be read, which
    // is a failure; if not, it counts as absent and text stays empty.
    return DosQueryPathInfo(log_path, FIL_STANDARD, &info, sizeof info) != NO_ERROR;
  }
  char block[8192];
  while (std::size_t n = std::fread(block, 1, sizeof block, in)) text.append(block, n);
  // fread returns 0 at the end of the file and on an error alike; only ferror tells a whole log
  // from one cut short.
  const bool ok = !std::ferror(in);
  std::fclose(in);
  return ok;
}

// The uninstall's own section of the log, once everything is done.
bool log_uninstall(const char* log_path, const InstalledSection& section) {
  if (!install_log_open(log_path)) return false;
  // The second line is written only if the head was. The log is closed in either case, and a
  // failed write reaches the caller through ok.
  bool ok = write_uninstall_head(section.name.c_str(), section.version.c_str()) &&
            write_uninstalled_line(section.destination.c_str());
  install_log_close();
  return ok;
}

int report_end(const char* log_path, const InstalledSection& section, const UninstallReport& report,
               bool logged) {
  print_list("removed", report.files_removed);
  print_list("kept, changed since the installation", report.changed_kept);
  print_list("could not be removed", report.not_removed);
  print_list("desktop object could not be removed", report.objects_not_removed);
  print_list("folder kept, not empty", report.folders_kept);
  print_list("desktop object kept", report.objects_kept);
  print_list("CONFIG.SYS line left alone, not found as the installation wrote it",
             report.config_left_alone);
  // Both parts are needed for success. If all files are gone but the log could not be written, the
  // text says the removal is not complete, names the log, and the exit code is 1.
  const bool done = report.complete() && logged;
  std::string text = section.name + " " + section.version +
                     (done ? " has been removed from " : " could not be removed completely from ") +
                     section.destination + ".";
  if (report.cancelled) text += " The removal was cancelled.";
  if (report.config_failed) text += " CONFIG.SYS could not be changed.";
  // logged is also false when the removal was incomplete and the log was not tried, so the log is
  // blamed only after a complete removal.
  if (report.complete() && !logged)
    text += std::string(" The install log ") + log_path + " could not be written.";
  add_list(text, "Files and folders that could not be removed:", report.not_removed);
  add_list(text, "Desktop objects that could not be removed:", report.objects_not_removed);
  add_list(text, "Changed files kept:", report.changed_kept);
  add_list(text, "Folders kept (not empty):", report.folders_kept);
  add_list(text, "Desktop objects kept:", report.objects_kept);
  add_list(text, "CONFIG.SYS lines left alone (not found as the installation wrote them):",
           report.config_left_alone);
  std::fprintf(stderr, "pmsfx-stub: uninstall ended: %zu file%s removed\n",
               report.files_removed.size(), report.files_removed.size() == 1 ? "" : "s");
  info_box("%s", text.c_str());
  return done ? 0 : kNotRemoved;
}

}  // namespace

int run_uninstall_flow(HAB, const std::string& path) {
  Installation& installation = current_installation();
  const char* log_path = installation.install_log_path;
  // The toolkit is set up before the first window of this flow, the progress window included.
  bk_init(0);
  set_screenshot_page("uninstall");
  // A log read only in part would name only part of the files: nothing is removed then.
  std::string log_text;
  if (!read_whole_log(log_path, log_text)) {
    info_box("The install log %s could not be read. Nothing was removed.", log_path);
    return kNotRemoved;
  }
  std::vector<InstalledSection> sections = parse_installed_sections(log_text);
  int code = 0;
  const InstalledSection* chosen = choose_section(sections, path, code);
  if (!chosen) return code;
  const InstalledSection& section = *chosen;  // sections outlives it

  std::vector<PayloadEntry> entries;
  if (!read_payload_entries(entries)) {
    info_box("Error reading the installer's packages. Nothing was removed.");
    return kNotRemoved;
  }
  // The comparison tells the planner whether the installed version is the one this installer
  // carries, since the entries describe only the latter.
  const UninstallPlan plan =
      plan_uninstall(section, entries, section.version == payload_header.app_version,
                     installation.config_sys_path);
  print_list("kept, not a file of this installer", plan.not_in_payload);

  char question[1024];
  // snprintf cuts a question that would pass 1023 characters instead of writing beyond the buffer.
  std::snprintf(question, sizeof question, "Do you wish to remove %s %s from %s?",
                section.name.c_str(), section.version.c_str(), section.destination.c_str());
  // Declining is not an error: nothing has been touched, so the flow ends with 0 and without a
  // report.
  if (!ask_yes_no(question)) return 0;

  UninstallReport report;
  {
    // The block limits the life of the window: it is closed before report_end opens its box. The
    // progress callback holds a reference to it, which is sound because steps is destroyed first.
    ProgressWindow window(section);
    take_screenshots("page");
    UninstallSteps steps;
    steps.ask_changed = [](const std::string& file) {
      return ask_confirm_always("Do you wish to remove the changed file \"%s\"?", file.c_str());
    };
    steps.progress = [&window](const std::string& file, std::size_t done, std::size_t total) {
      window.show(file, done, total);
    };
    report = carry_out_uninstall(plan, installation.config_sys_path,
                                 installation.config_backup_path, steps);
    take_screenshots("page");  // the window as the removal left it
  }
  // The section is closed only when nothing of it is left to remove; otherwise it stays
  // installed in the log, and a second uninstall takes up what is left.
  const bool logged = report.complete() && log_uninstall(log_path, section);
  return report_end(log_path, section, report, logged);
}

}  // namespace pmsfx
