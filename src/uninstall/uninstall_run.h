// Carrying out an uninstall plan on the drives, the desktop and CONFIG.SYS, in this order:
// the files (a changed one only when the user agrees), the folders that are empty then, the
// desktop objects, and the CONFIG.SYS changes undone with the same backup-then-replace
// safety as the run. What is kept on purpose and what could not be done are both reported.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "uninstall/file_crc.h"
#include "uninstall/uninstall_plan.h"

namespace pmsfx {

// How the uninstall reaches the user.
struct UninstallSteps {
  // A file that differs from what was installed (or whose content the log does not tell):
  // "Do you wish to remove the changed file "%s"?", answered kConfirmYes, kConfirmAll,
  // kConfirmNo or kConfirmCancel (destination.h).
  std::function<int(const std::string& path)> ask_changed;
  // After each file of the plan, removed or not: done of total.
  std::function<void(const std::string& path, std::size_t done, std::size_t total)> progress;
};

struct UninstallReport {
  std::vector<std::string> files_removed;
  std::vector<std::string> changed_kept;  // changed since the installation; the user kept them
  std::vector<std::string> not_removed;   // files and empty folders that could not be deleted
  std::vector<std::string> folders_kept;  // not empty
  std::vector<std::string> objects_kept;  // on purpose: "TITLE (<ID>): why"
  std::vector<std::string> objects_not_removed;  // the desktop refused: "TITLE (<ID>)"
  std::vector<std::string> config_left_alone;
  bool config_failed = false;  // CONFIG.SYS could not be read or rewritten: left as it was
  bool cancelled = false;      // Cancel to a changed file: nothing after that file was done

  // Everything the plan asked for was done or kept on purpose.
  bool complete() const {
    return !cancelled && not_removed.empty() && objects_not_removed.empty() && !config_failed;
  }
};

UninstallReport carry_out_uninstall(const UninstallPlan& plan, const char* config_sys,
                                    const char* config_backup, const UninstallSteps& steps);

}  // namespace pmsfx
