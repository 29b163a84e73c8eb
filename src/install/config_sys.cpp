#include "install/config_sys.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "install/header_lists.h"
#include "install/install_log.h"
#include "install/selection.h"
#include "platform/cp/cp.h"
#include "startup/payload/payload_reader.h"
#include "startup/payload/variables.h"

namespace pmsfx {

TextFileBuffer config_buffer;

namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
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

void log_removed(const std::string& line) {
  install_log_printf("<CFRemLine>,%s,%s\r\n", config_buffer.path.c_str(), line.c_str());
}

void log_added(const std::string& line) {
  install_log_printf("<CFAddLine>,%s,%s\r\n", config_buffer.path.c_str(), line.c_str());
}

// Writes every line with CR LF to a new file at path, flushed through to the disk. False
// on any failure (the partial file is left for the caller to delete).
bool write_lines(const char* path) {
  std::FILE* out = cp_fopen(path, "wb");
  if (!out) return false;
  bool ok = true;
  for (const std::string& line : config_buffer.lines) {
    if (std::fwrite(line.data(), 1, line.size(), out) != line.size() || std::fwrite("\r\n", 1, 2, out) != 2) {
      ok = false;
      break;
    }
  }
  if (std::fflush(out) != 0) ok = false;
  int fd = fileno(out);
  if (ok && fd >= 0 && ::fsync(fd) != 0) ok = false;
  if (std::fclose(out) != 0) ok = false;
  return ok;
}

}  // namespace

std::string config_temp_path(const char* path) {
  std::string text(path);
  std::size_t cut = text.find_last_of("\\/");
  if (cut == std::string::npos) cut = text.find(':');
  std::string folder = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
  return folder + "PMSFXCFG.TMP";
}

int read_text_file(const char* path) {
  config_buffer.lines.clear();
  config_buffer.path.clear();
  std::FILE* in = cp_fopen(path, "rb");
  if (!in) return 1;
  config_buffer.path = path;
  std::string line;
  bool pending = false;
  for (int c; (c = std::fgetc(in)) != EOF;) {
    pending = true;
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    config_buffer.lines.push_back(std::move(line));
    line.clear();
    pending = false;
  }
  if (pending) config_buffer.lines.push_back(std::move(line));
  std::fclose(in);
  return 0;
}

int write_text_file(const char* path, const char* backup_path) {
  // The new text goes completely into a file beside the old one first; only once it is
  // safely on disk is the old file moved aside, so no failure can leave the system
  // without its CONFIG.SYS.
  std::string temp = config_temp_path(path);
  DosDelete(temp.c_str());
  if (!write_lines(temp.c_str())) {
    DosDelete(temp.c_str());
    return 1;
  }
  bool have_backup = backup_path && *backup_path;
  bool moved_aside = false;
  if (have_backup) {
    DosDelete(backup_path);
    moved_aside = DosMove(path, backup_path) == 0;
  }
  if (!moved_aside && DosDelete(path) != 0) {
    // The old file can be neither moved nor deleted (read-only, say): it stays as it was.
    FILESTATUS3 info;
    if (DosQueryPathInfo(path, FIL_STANDARD, &info, sizeof info) == 0) {
      DosDelete(temp.c_str());
      return 1;
    }
  }
  if (DosMove(temp.c_str(), path) != 0) {
    if (moved_aside) DosMove(backup_path, path);
    DosDelete(temp.c_str());
    return 1;
  }
  return 0;
}

void remove_equal_lines(const char* text) {
  auto& lines = config_buffer.lines;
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
  config_buffer.lines.emplace_back(text);
  log_added(config_buffer.lines.back());
}

void set_variable(const char* name, const char* value, int mode) {
  std::string expanded = expand_placeholders(value);
  std::string key = std::string(name) + "=";
  std::string setting = "SET " + std::string(name) + "=" + expanded;
  for (std::string& line : config_buffer.lines) {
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
  config_buffer.lines.push_back(setting);
  log_added(setting);
}

void add_to_list(const char* name, const char* directory) {
  std::string expanded = expand_placeholders(directory);
  std::string key = std::string(name) + "=";
  for (std::string& line : config_buffer.lines) {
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
  config_buffer.lines.push_back(added);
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
  if (read_text_file(config_path) != 0) return;
  apply_line_list(payload_header.config_line_list);
  apply_set_list(payload_header.config_set_list);
  apply_path_list(payload_header.config_path_list);
  write_text_file(config_path, backup_path);
  config_buffer = TextFileBuffer();
}

void apply_config_changes() { apply_config_changes(config_sys_path, config_backup_path); }

}  // namespace pmsfx
