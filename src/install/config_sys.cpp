#include "install/config_sys.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "install/header_lists.h"
#include "install/install_log.h"
#include "install/selection.h"
#include "payload/payload_reader.h"
#include "payload/variables.h"
#include "platform/cp/cp.h"

namespace pmsfx {

namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Collects count characters of line from start on, leaving out spaces; stop receives the
// index right after the last character looked at.
std::string collect_without_spaces(const std::string& line, std::size_t start, std::size_t count,
                                   std::size_t* stop = nullptr) {
  std::string out;
  std::size_t i = start;
  while (i < line.size() && out.size() < count) {
    if (line[i] != ' ') out += line[i];
    ++i;
  }
  if (stop) *stop = i;
  return out;
}

// The log lines of the edits, written once the new file is in place: a change that was not
// made leaves no line.
std::vector<std::string> pending_log;

void log_removed(const std::string& line) {
  pending_log.push_back("<CFRemLine>," + current_installation().config_buffer.path + "," + line +
                        "\r\n");
}

void log_added(const std::string& line) {
  pending_log.push_back("<CFAddLine>," + current_installation().config_buffer.path + "," + line +
                        "\r\n");
}

bool is_read_only(const char* path) {
  FILESTATUS3 info;
  return DosQueryPathInfo(path, FIL_STANDARD, &info, sizeof info) == NO_ERROR &&
         (info.attrFile & FILE_READONLY);
}

// Closes out after writing: flushed through to the disk. False when anything failed.
bool finish_file(std::FILE* out, bool ok) {
  if (std::fflush(out) != 0) ok = false;
  int fd = fileno(out);
  if (ok && fd >= 0 && ::fsync(fd) != 0) ok = false;
  if (std::fclose(out) != 0) ok = false;
  return ok;
}

// Writes every line with CR LF to a new file at path. False on any failure (the partial
// file is left for the caller to delete).
bool write_lines(const char* path) {
  std::FILE* out = cp_fopen(path, "wb");
  if (!out) return false;
  bool ok = true;
  for (const std::string& line : current_installation().config_buffer.lines) {
    if (std::fwrite(line.data(), 1, line.size(), out) != line.size() ||
        std::fwrite("\r\n", 1, 2, out) != 2) {
      ok = false;
      break;
    }
  }
  return finish_file(out, ok);
}

// Copies the file from to a new file to, byte for byte.
bool copy_file(const char* from, const char* to) {
  std::FILE* in = cp_fopen(from, "rb");
  if (!in) return false;
  std::FILE* out = cp_fopen(to, "wb");
  if (!out) {
    std::fclose(in);
    return false;
  }
  bool ok = true;
  char block[8192];
  for (std::size_t n; ok && (n = std::fread(block, 1, sizeof block, in)) > 0;)
    ok = std::fwrite(block, 1, n, out) == n;
  if (std::ferror(in)) ok = false;
  std::fclose(in);
  return finish_file(out, ok);
}

bool exists(const char* path, FILESTATUS3* info_out = nullptr) {
  FILESTATUS3 info;
  bool found = DosQueryPathInfo(path, FIL_STANDARD, &info, sizeof info) == NO_ERROR;
  if (found && info_out) *info_out = info;
  return found;
}

}  // namespace

namespace {

// A name beside path, in the same folder and so on the same drive.
std::string sibling_path(const char* path, const char* name) {
  std::string text(path);
  std::size_t cut = text.find_last_of("\\/");
  if (cut == std::string::npos) cut = text.find(':');
  std::string folder = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
  return folder + name;
}

}  // namespace

std::string config_temp_path(const char* path) { return sibling_path(path, "PMSFXCFG.TMP"); }
std::string config_backup_temp_path(const char* path) { return sibling_path(path, "PMSFXCFG.BAK"); }

int read_text_file(const char* path) {
  current_installation().config_buffer.lines.clear();
  current_installation().config_buffer.path.clear();
  std::FILE* in = cp_fopen(path, "rb");
  if (!in) return 1;
  current_installation().config_buffer.path = path;
  std::string line;
  bool pending = false;
  for (int c; (c = std::fgetc(in)) != EOF;) {
    pending = true;
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    current_installation().config_buffer.lines.push_back(std::move(line));
    line.clear();
    pending = false;
  }
  if (pending) current_installation().config_buffer.lines.push_back(std::move(line));
  // A read error is not the end of the file: editing what was read so far and writing it
  // back would lose the rest of CONFIG.SYS.
  bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) {
    current_installation().config_buffer = TextFileBuffer();
    return 1;
  }
  return 0;
}

int write_text_file(const char* path, const char* backup_path) {
  // Everything new is written completely beside the old files first; the old files are
  // then replaced by renames on the same drive, the backup before the file, and any failed
  // step undoes the earlier ones. So CONFIG.SYS always holds a whole file, and a failure
  // leaves both names as they were.
  std::string temp = config_temp_path(path);
  std::string backup_temp = config_backup_temp_path(path);
  std::string old_backup = sibling_path(path, "PMSFXCFG.OLD");
  auto give_up = [&] {
    DosDelete(temp.c_str());
    DosDelete(backup_temp.c_str());
    return 1;
  };
  DosDelete(temp.c_str());
  if (!write_lines(temp.c_str())) return give_up();

  FILESTATUS3 backup_info;
  bool have_backup = backup_path && *backup_path;
  bool backup_existed = have_backup && exists(backup_path, &backup_info);
  // A read-only backup cannot be deleted, so it keeps its older content, as on OS/2.
  bool make_backup =
      have_backup && !(backup_existed && (backup_info.attrFile & FILE_READONLY)) && exists(path);
  bool set_aside = false;
  if (make_backup) {
    DosDelete(backup_temp.c_str());
    if (!copy_file(path, backup_temp.c_str())) return give_up();
    FILESTATUS3 stamps;  // the backup keeps the old file's dates, as a rename would
    if (exists(path, &stamps)) {
      stamps.attrFile &= ~static_cast<std::uint32_t>(FILE_DIRECTORY);
      DosSetPathInfo(backup_temp.c_str(), FIL_STANDARD, &stamps, sizeof stamps, 0);
    }
    if (backup_existed) {
      DosDelete(old_backup.c_str());
      if (DosMove(backup_path, old_backup.c_str()) != NO_ERROR) return give_up();
      set_aside = true;
    }
    if (cp_replace_file(backup_temp.c_str(), backup_path) != NO_ERROR) {
      if (set_aside) DosMove(old_backup.c_str(), backup_path);
      return give_up();
    }
  }
  if (cp_replace_file(temp.c_str(), path) != NO_ERROR) {
    if (make_backup) {
      DosDelete(backup_path);
      if (set_aside) DosMove(old_backup.c_str(), backup_path);
    }
    return give_up();
  }
  if (set_aside) DosDelete(old_backup.c_str());
  return 0;
}

void remove_equal_lines(const char* text) {
  auto& lines = current_installation().config_buffer.lines;
  for (std::size_t i = 0; i < lines.size();) {
    if (equal_ignoring_case(lines[i], text)) {
      log_removed(lines[i]);
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void add_line(const char* text) {
  remove_equal_lines(text);
  current_installation().config_buffer.lines.emplace_back(text);
  log_added(current_installation().config_buffer.lines.back());
}

void set_variable(const char* name, const char* value, int mode) {
  std::string expanded = expand_placeholders(value);
  std::string key = std::string(name) + "=";
  std::string setting = "SET " + std::string(name) + "=" + expanded;
  for (std::string& line : current_installation().config_buffer.lines) {
    if (line.size() < key.size()) continue;
    std::size_t at = upper(line).find("SET ");
    if (at == std::string::npos) continue;
    if (!equal_ignoring_case(collect_without_spaces(line, at + 4, key.size()), key)) continue;
    if (mode == 1) {
      log_removed(line);
      line = setting;
      log_added(line);
    }
    return;
  }
  current_installation().config_buffer.lines.push_back(setting);
  log_added(setting);
}

void add_to_list(const char* name, const char* directory) {
  std::string expanded = expand_placeholders(directory);
  std::string key = std::string(name) + "=";
  for (std::string& line : current_installation().config_buffer.lines) {
    if (line.size() < key.size()) continue;
    std::size_t stop = 0;
    if (!equal_ignoring_case(collect_without_spaces(line, 0, key.size(), &stop), key)) continue;
    if (upper(line.substr(stop)).find(upper(expanded)) != std::string::npos) return;
    log_removed(line);
    if (line.back() != ';') line += ';';
    line += expanded + ";";
    log_added(line);
    return;
  }
  std::string added = key + expanded + ";";
  current_installation().config_buffer.lines.push_back(added);
  log_added(added);
}

namespace {

bool applies(const ListRecord& record) {
  return package_record_applies(record_package_number(record.fields[0].c_str()));
}

void apply_line_list(const std::string& list) {
  // Only the first record counts: the line between the first and the second separator.
  split_records(list, 2, [](const ListRecord& record) {
    bool present = record.complete || (record.separators == 1 && !record.fields[1].empty());
    if (present && applies(record)) add_line(expand_placeholders(record.fields[1]).c_str());
    return false;
  });
}

void apply_set_list(const std::string& list) {
  split_records(list, 4, [](const ListRecord& record) {
    if ((record.complete || record.separators == 3) && applies(record)) {
      int mode = static_cast<unsigned char>(record.fields[3].c_str()[0]) - '0';
      set_variable(record.fields[1].c_str(), record.fields[2].c_str(), mode);
    }
    return true;
  });
}

void apply_path_list(const std::string& list) {
  split_records(list, 3, [](const ListRecord& record) {
    if ((record.complete || record.separators == 2) && applies(record))
      add_to_list(record.fields[1].c_str(), record.fields[2].c_str());
    return true;
  });
}

}  // namespace

void apply_config_changes(const char* config_path, const char* backup_path) {
  // A read-only CONFIG.SYS is left alone, backup included; the user hears why.
  if (is_read_only(config_path)) {
    std::fprintf(stderr, "pmsfx-stub: %s is read-only; the installer did not change it\n",
                 config_path);
    std::fflush(stderr);
    return;
  }
  if (read_text_file(config_path) != 0) return;
  pending_log.clear();
  apply_line_list(payload_header.config_line_list);
  apply_set_list(payload_header.config_set_list);
  apply_path_list(payload_header.config_path_list);
  if (write_text_file(config_path, backup_path) == 0) {
    for (const std::string& line : pending_log) install_log_printf("%s", line.c_str());
  } else {
    std::fprintf(stderr, "pmsfx-stub: %s could not be rewritten; the installer did not change it\n",
                 config_path);
    std::fflush(stderr);
  }
  pending_log.clear();
  current_installation().config_buffer = TextFileBuffer();
}

void apply_config_changes() {
  apply_config_changes(current_installation().config_sys_path,
                       current_installation().config_backup_path);
}

}  // namespace pmsfx
