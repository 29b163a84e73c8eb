/*
 * Carries out a finished plan and collects the outcomes in one UninstallReport.
 * carry_out_uninstall starts with the files, because a folder can only go once its contents have,
 * then takes the folders, the desktop objects and CONFIG.SYS. A Cancel during the files ends the
 * whole run, while a failure is recorded and the work goes on. The CONFIG.SYS step works through
 * the current installation's config_buffer, which read_text_file and write_text_file share, so it
 * must not overlap another edit that uses that buffer.
 */
#include "uninstall/uninstall_run.h"

#include <strings.h>

#include <cstdio>

#include "common/installation.h"
#include "install/config_sys.h"
#include "install/destination.h"
#include "platform/cp/cp.h"
#include "platform/wps/wps.h"
#include "uninstall/config_undo.h"
#include "uninstall/file_crc.h"

namespace pmsfx {
namespace {

// False for any error, not only for a missing path; info may be read only after true.
bool query(const std::string& path, FILESTATUS3& info) {
  return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &info, sizeof info) == NO_ERROR;
}

bool same_text(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// True when the file may go: unchanged, or the user agreed. Cancel sets cancelled.
bool may_remove(const FileRemoval& file, bool& remove_all_changed, const UninstallSteps& steps,
                UninstallReport& report) {
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
  // A file that cannot be read counts as changed, and so does one whose installed content is not
  // known: both lead to the question.
  const bool readable = file_crc(file.path.c_str(), crc, size);
  if (readable && file.known && crc == file.crc && size == file.size) return true;
  if (remove_all_changed) return true;
  // Without an ask_changed callback the answer is No, so a changed file is kept.
  switch (steps.ask_changed ? steps.ask_changed(file.path) : kConfirmNo) {
    case kConfirmAll:
      remove_all_changed = true;
      return true;
    case kConfirmYes:
      return true;
    case kConfirmCancel:
      report.cancelled = true;
      return false;
    default:
      report.changed_kept.push_back(file.path);
      return false;
  }
}

void remove_files(const UninstallPlan& plan, const UninstallSteps& steps, UninstallReport& report) {
  // Lives outside the loop so that one "All" answer covers the remaining files of this run.
  bool remove_all_changed = false;
  std::size_t done = 0;
  for (const FileRemoval& file : plan.files) {
    FILESTATUS3 info;
    // Gone already, or no longer a file: nothing of the installation to remove there.
    if (query(file.path, info) && !(info.attrFile & FILE_DIRECTORY) &&
        may_remove(file, remove_all_changed, steps, report)) {
      if (remove_path(file.path.c_str()) == 0)
        report.files_removed.push_back(file.path);
      else
        report.not_removed.push_back(file.path);
    }
    // Tested before the progress call, so the file at which the user cancelled is not counted as
    // done. Files removed earlier stay removed and listed.
    if (report.cancelled) return;
    // Files that were already gone or were kept count too, so done reaches the total at the last
    // file.
    if (steps.progress) steps.progress(file.path, ++done, plan.files.size());
  }
}

// Whether the folder holds anything (hidden and system entries too).
bool holds_entries(const std::string& folder) {
  // "C:\APP" becomes "C:\APP\*" and "C:\" becomes "C:\*". folder must not be empty, since back()
  // reads its last character.
  const std::string pattern = folder + (folder.back() == '\\' ? "*" : "\\*");
  HDIR dir = HDIR_CREATE;
  FILEFINDBUF3 found;
  ULONG count = 1;
  // DosFindFirst leaves out hidden, system and directory entries unless they are asked for.
  // Without these bits a folder holding only such entries would look empty, and the refused
  // deletion would be reported as a failure.
  const ULONG every = FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM | FILE_READONLY | FILE_ARCHIVED;
  APIRET rc =
      DosFindFirst(pattern.c_str(), &dir, every, &found, sizeof found, &count, FIL_STANDARD);
  bool holds = false;
  while (rc == NO_ERROR && count > 0 && !holds) {
    const std::string name(found.achName, found.cchName);
    holds = name != "." && name != "..";
    // count is both the number wanted and the number returned, so it is set again before each
    // call.
    count = 1;
    if (!holds) rc = DosFindNext(dir, &found, sizeof found, &count);
  }
  // The handle still has the value HDIR_CREATE when the search never opened, and then there is
  // nothing to close.
  if (dir != HDIR_CREATE) DosFindClose(dir);
  // A search that fails for another reason counts as holding something, so a folder that could not
  // be listed is kept rather than deleted.
  return holds || (rc != NO_ERROR && rc != ERROR_NO_MORE_FILES && rc != ERROR_FILE_NOT_FOUND);
}

void remove_folders(const UninstallPlan& plan, UninstallReport& report) {
  for (const std::string& folder : plan.folders) {
    FILESTATUS3 info;
    if (!query(folder, info) || !(info.attrFile & FILE_DIRECTORY)) continue;
    // A folder that still holds something (a kept file, the user's own) stays on purpose;
    // an empty one that cannot be removed is a failure.
    if (holds_entries(folder))
      report.folders_kept.push_back(folder);
    else if (DosDeleteDir(folder.c_str()) != NO_ERROR)
      report.not_removed.push_back(folder);
  }
}

std::string object_name(const DesktopObject& object) {
  return object.title + (object.object_id.empty() ? "" : " (" + object.object_id + ")");
}

// The stored object that the log line made: by its object id, or when it has none by
// class, title and location (the last such one). Null when there is none.
const WpsObject* stored_object(const std::vector<WpsObject>& store, const DesktopObject& object) {
  // The result points into store and is valid only while store lives unchanged. Ids, locations and
  // classes are compared without regard to case, titles exactly.
  const WpsObject* found = nullptr;
  for (const WpsObject& o : store) {
    if (object.object_id.empty() ? o.object_id.empty() && o.title == object.title &&
                                       same_text(o.location, object.location) &&
                                       same_text(o.class_name, object.class_name)
                                 : same_text(o.object_id, object.object_id))
      found = &o;
  }
  return found;
}

void remove_objects(const UninstallPlan& plan, UninstallReport& report) {
  for (const DesktopObject& object : plan.replaced_objects)
    report.objects_kept.push_back(object_name(object) + ": it replaced an existing object");
  for (const DesktopObject& object : plan.objects) {
    // Read again for each object, because destroying one changes the store. The plan lists the
    // last created first, so an object made inside a folder goes before the folder, which then no
    // longer counts it among its contents.
    std::vector<WpsObject> store;
    if (!wps_read_objects(store)) {
      // Whether it is there cannot be told: it counts as not removed.
      report.objects_not_removed.push_back(object_name(object));
      continue;
    }
    const WpsObject* stored = stored_object(store, object);
    if (!stored) continue;  // the shell never made it, or it is gone
    // Only a match by id can get here with a different class; a match without an id has already
    // compared the classes.
    if (!same_text(stored->class_name, object.class_name)) {
      report.objects_kept.push_back(object_name(object) + ": another " + stored->class_name +
                                    " object has its id now");
      continue;
    }
    // An object lies in this one when its location is this one's id.
    bool holds_others = false;
    for (const WpsObject& o : store)
      holds_others =
          holds_others || (!stored->object_id.empty() && same_text(o.location, stored->object_id));
    if (holds_others) {
      report.objects_kept.push_back(object_name(object) + ": the folder holds other objects");
      continue;
    }
    if (!WinDestroyObject(stored->handle))
      report.objects_not_removed.push_back(object_name(object));
  }
}

void undo_config(const UninstallPlan& plan, const char* config_sys, const char* config_backup,
                 UninstallReport& report) {
  if (plan.config_changes.empty()) return;
  FILESTATUS3 info;
  // When the query itself fails, the read below decides whether the step can go on.
  if (query(config_sys, info) && (info.attrFile & FILE_READONLY)) {
    std::fprintf(stderr, "pmsfx-stub: %s is read-only; the uninstall did not change it\n",
                 config_sys);
    report.config_failed = true;
    return;
  }
  if (read_text_file(config_sys) != 0) {
    report.config_failed = true;
    return;
  }
  // The table read_text_file and write_text_file work on.
  TextFileBuffer& config_buffer = current_installation().config_buffer;
  // The lines are moved out of the table here, so they have to be put back before write_text_file,
  // which writes from the table.
  ConfigUndo undo = undo_config_changes(std::move(config_buffer.lines), plan.config_changes);
  report.config_left_alone = std::move(undo.left_alone);
  if (undo.changed) {
    config_buffer.lines = std::move(undo.lines);
    if (write_text_file(config_sys, config_backup) != 0) {
      std::fprintf(stderr,
                   "pmsfx-stub: %s could not be rewritten; the uninstall did not change it\n",
                   config_sys);
      report.config_failed = true;
    }
  }
  // Leaves the shared table empty for its next user, whether or not anything was written.
  config_buffer = TextFileBuffer();
}

}  // namespace

UninstallReport carry_out_uninstall(const UninstallPlan& plan, const char* config_sys,
                                    const char* config_backup, const UninstallSteps& steps) {
  UninstallReport report;
  remove_files(plan, steps, report);
  if (report.cancelled) return report;
  remove_folders(plan, report);
  remove_objects(plan, report);
  undo_config(plan, config_sys, config_backup, report);
  return report;
}

}  // namespace pmsfx
