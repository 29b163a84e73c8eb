#include "install/destination.h"

#include <strings.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/install_state.h"
#include "common/messages.h"
#include "install/install_log.h"
#include "install/installer_engine.h"
#include "install/kept_files.h"
#include "install/run_state.h"
#include "payload/payload_reader.h"
#include "payload/variables.h"
#include "platform/cp/cp.h"
#include "platform/cp/error_text.h"

namespace pmsfx {
namespace {

constexpr std::size_t kWorkCapacity = 1024;

bool has_drive(const char* name) { return name[0] != '\0' && name[1] == ':'; }

bool ends_with_backslash(const char* text) {
  std::size_t n = std::strlen(text);
  return n > 0 && text[n - 1] == '\\';
}

bool path_exists(const char* path) {
  FILESTATUS3 info;
  return DosQueryPathInfo(path, FIL_STANDARD, &info, sizeof info) == NO_ERROR;
}

bool is_directory(const char* path) {
  FILESTATUS3 info;
  return DosQueryPathInfo(path, FIL_STANDARD, &info, sizeof info) == NO_ERROR &&
         (info.attrFile & FILE_DIRECTORY);
}

void log_new_dir(const char* name) {
  install_log_printf("<NewDir>,%s\r\n", logged_path(name).c_str());
}

}  // namespace

void make_parent_dirs(const char* name) {
  std::string work(name, strnlen(name, kWorkCapacity - 1));
  std::size_t last = work.rfind('\\');
  if (last == std::string::npos) return;
  work.resize(last + 1);
  for (std::size_t i = 0; i < work.size(); ++i) {
    if (work[i] != '\\') continue;
    if (i == 2 && work[1] == ':') continue;  // the root of a drive
    std::string prefix = work.substr(0, i);
    if (prefix.empty() || path_exists(prefix.c_str())) continue;
    if (APIRET rc = DosCreateDir(prefix.c_str(), nullptr); rc != NO_ERROR) {
      installer_engine().control().set(ArchiveStatus::kWriteError, rc);
      error_box("Error while creating directory \"%s\".", prefix.c_str());
      report_file_failure("cannot create the directory", prefix.c_str(), rc);
      continue;
    }
    log_new_dir(prefix.c_str());
  }
}

int remove_path(const char* path) {
  if (DosDelete(path) == NO_ERROR) return 0;
  if (DosDeleteDir(path) == NO_ERROR) return 0;
  DosReplaceModule(path, nullptr, nullptr);
  if (DosDelete(path) == NO_ERROR) return 0;
  if (DosDeleteDir(path) == NO_ERROR) return 0;
  error_box("Could not delete file or directory: \"%s\" Access denied.", path);
  return 1;
}

namespace {

// Names a file just opened for writing in the install log, so that a removal after an abort
// finds it; a file the log cannot name is removed again at once.
int log_installed_file(const char* name, HFILE file) {
  // The files written behind the run come first in the log; when one of them failed, the run
  // stops there and this one is removed again before the log names it.
  if (!installer_engine().settle_written_files()) {
    DosClose(file);
    DosDelete(name);
    return -1;
  }
  errno = 0;
  if (!installer_engine().single_file() &&
      !install_log_printf("<FileInst>,%s\r\n", logged_path(name).c_str())) {
    const int log_errno = errno;
    // A file the log does not name would survive the removal after an abort.
    DosClose(file);
    DosDelete(name);
    installer_engine().control().set(ArchiveStatus::kWriteError);
    error_box("\nWrite error\n");
    report_file_failure("write error", current_installation().install_log_path,
                        log_errno ? os2_error_of_errno(log_errno) : ERROR_WRITE_FAULT);
    return -1;
  }
  return static_cast<int>(file);
}

void report_create_failure(const char* name, APIRET rc) {
  error_box("Could not create destination file \"%s\".", name);
  report_file_failure("cannot create", name, rc);
}

// Most entries are new files in folders that exist already: one DosOpen that creates the
// file only when no entry of that name exists settles them. Done when it returns true
// (handle set, or below 0 after a failure it reported); false leaves the entry to the full
// way (missing folders, an existing entry), as if nothing had been tried.
bool open_new_file(const char* name, int& handle) {
  HFILE file = 0;
  ULONG action = 0;
  APIRET rc = DosOpen(name, &file, &action, 0, FILE_NORMAL,
                      OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS,
                      OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr);
  if (rc == NO_ERROR && action == FILE_CREATED) {
    handle = log_installed_file(name, file);
    return true;
  }
  if (rc == NO_ERROR) {  // a device, not a file: the full way decides
    DosClose(file);
    return false;
  }
  // The path resolved and names nothing, so the creation itself failed: the full way would
  // only repeat it.
  std::string host;
  if (cp_host_path(name, host) == NO_ERROR && !path_exists(name)) {
    if (installer_engine().settle_written_files()) report_create_failure(name, rc);
    handle = -static_cast<int>(rc);
    return true;
  }
  return false;
}

}  // namespace

int open_destination(const char* name, std::uint32_t attributes) {
  if (!(attributes & FILE_DIRECTORY) && installer_engine().control().ok()) {
    int handle = -1;
    if (open_new_file(name, handle)) return handle;
  }
  // Before its folders are logged or anything is asked: the files written behind the run.
  if (!installer_engine().settle_written_files()) return -1;
  bool existed = path_exists(name);
  make_parent_dirs(name);
  if (!installer_engine().control().ok()) return -1;

  if (attributes & FILE_DIRECTORY) {
    if (!existed) {
      if (APIRET rc = DosCreateDir(name, nullptr); rc != NO_ERROR) {
        error_box("Could not create directory %s.", name);
        report_file_failure("cannot create the directory", name, rc);
        return -1;
      }
      log_new_dir(name);
    } else if (is_directory(name)) {
      log_new_dir(name);
    } else {
      error_box("Could not create directory %s.", name);
    }
    return -1;
  }

  if (existed) {
    int answer = kConfirmYes;
    if (!installer_engine().overwrite_all()) {
      if (has_drive(name))
        answer = ask_confirm("Overwrite file \"%s%s\"?", "", name);
      else if (ends_with_backslash(current_installation().install_path))
        answer = ask_confirm("Overwrite file \"%s%s\"?", current_installation().install_path, name);
      else
        answer =
            ask_confirm("Overwrite file \"%s\\%s\"?", current_installation().install_path, name);
      installer_engine().set_overwrite_all(answer == kConfirmAll);
      if (answer == kConfirmCancel) installer_engine().control().set(ArchiveStatus::kCancelled);
    }
    if (answer == kConfirmNo || answer == kConfirmCancel) return -1;
    // A run keeps the old file until it has ended; otherwise (and for a read-only file, which
    // cannot be replaced) it is removed here.
    if (!keep_replaced_file(name) && remove_path(name) == 1) return -1;
  }

  HFILE file = 0;
  ULONG action = 0;
  APIRET rc = DosOpen(name, &file, &action, 0, FILE_NORMAL,
                      OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                      OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr);
  if (rc != NO_ERROR) {
    report_create_failure(name, rc);
    return -static_cast<int>(rc);
  }
  return log_installed_file(name, file);
}

}  // namespace pmsfx
