/*
 * Keeps records in text files, one per line with tabs between the fields, and builds the list of
 * stored objects on top of that. Writing escapes each field before joining, and reading splits
 * before unescaping, so tabs and line ends inside a field do not break the format. A write goes to
 * a temporary file that then replaces the old one. Nothing here takes a lock, so callers must keep
 * a load, change and save sequence to themselves.
 */
#include "platform/wps/object_store.h"

#include <cstdlib>
#include <cstring>

namespace pmsfx {

std::string wps_store_path() {
  std::string p = kWpsStorePath;
  p[0] = cp_boot_drive();
  return p;
}

namespace wps {
namespace {

// Undoes escape. Both characters of a pair are consumed together, so an escaped backslash followed
// by t gives a backslash and a t, not a tab. An unknown pair yields its second character, and a
// lone backslash at the end is kept.
std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

// Gives one field more than there are tabs and keeps empty ones, so an empty line yields a single
// empty field.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(
        line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// The folder of a store file ("X:\OS2\PMSFX"), created when missing.
bool make_store_folder(const std::string& path) {
  // The search starts at 3 to pass over "X:\". For "X:\OS2\PMSFX\F" it handles "X:\OS2", then
  // "X:\OS2\PMSFX"; the part after the last backslash is never created.
  for (size_t cut = path.find('\\', 3); cut != std::string::npos; cut = path.find('\\', cut + 1)) {
    std::string dir = path.substr(0, cut);
    FILESTATUS3 fs;
    if (DosQueryPathInfo(dir.c_str(), FIL_STANDARD, &fs, sizeof fs) == NO_ERROR) {
      if (!(fs.attrFile & FILE_DIRECTORY)) return false;
      continue;
    }
    if (DosCreateDir(dir.c_str(), nullptr) != NO_ERROR) return false;
  }
  return true;
}

}  // namespace

std::string escape(const std::string& field) {
  std::string out;
  for (char c : field) {
    switch (c) {
      // The backslash itself must be escaped, or a field holding a backslash and a t would come
      // back as a tab.
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A missing file counts as an empty store and leaves *ok true. *ok turns false when the file
// exists but cannot be opened, or when reading fails, in which case the records may be incomplete.
std::vector<std::vector<std::string>> read_store_file(const std::string& path, bool* ok) {
  std::vector<std::vector<std::string>> records;
  if (ok) *ok = true;
  std::FILE* f = cp_fopen(path.c_str(), "rb");
  if (!f) {
    FILESTATUS3 info;
    if (ok) *ok = DosQueryPathInfo(path.c_str(), FIL_STANDARD, &info, sizeof info) != NO_ERROR;
    return records;
  }
  std::string line;
  int c;
  auto take_line = [&] {
    // The file is read in binary, so the carriage return of the line end is still there. One that
    // belongs to a field was written escaped and is not touched.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields = split_tabs(line);
    line.clear();
    for (std::string& field : fields) field = unescape(field);
    records.push_back(std::move(fields));
  };
  while ((c = std::fgetc(f)) != EOF) {
    if (c == '\n')
      take_line();
    else
      line += static_cast<char>(c);
  }
  // Accepts a last line without a line end.
  if (!line.empty()) take_line();
  if (std::ferror(f) && ok) *ok = false;
  std::fclose(f);
  return records;
}

bool write_store_file(const std::string& path,
                      const std::vector<std::vector<std::string>>& records) {
  if (!make_store_folder(path)) return false;
  // Swaps the last three characters, so the path must end in a three-letter extension: "B.DAT"
  // becomes "B.TMP" in the same folder.
  std::string temp = path.substr(0, path.size() - 3) + "TMP";
  std::FILE* f = cp_fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = true;
  for (const std::vector<std::string>& record : records) {
    std::string line;
    for (const std::string& field : record) line += (line.empty() ? "" : "\t") + escape(field);
    line += "\r\n";
    if (std::fwrite(line.data(), 1, line.size(), f) != line.size()) ok = false;
  }
  // Closing flushes buffered data, so an error here means a failed write just as a short fwrite
  // does.
  if (std::fclose(f) != 0) ok = false;
  // The old file is replaced only after the new one is fully written; on failure the temporary
  // file is removed.
  if (ok && cp_replace_file(temp.c_str(), path.c_str()) == NO_ERROR) return true;
  DosDelete(temp.c_str());
  return false;
}

std::vector<WpsObject> load_store(bool* ok) {
  std::vector<WpsObject> objects;
  for (const std::vector<std::string>& fields : read_store_file(wps_store_path(), ok)) {
    if (fields.size() != 6) continue;
    char* end = nullptr;
    unsigned long handle = std::strtoul(fields[0].c_str(), &end, 10);
    // Refuses an empty number, trailing text such as "12x", zero, and values beyond 32 bits; such
    // a record is skipped and the rest still load.
    if (!end || *end || handle == 0 || handle > 0xFFFFFFFFul) continue;
    objects.push_back(
        {static_cast<HOBJECT>(handle), fields[1], fields[2], fields[3], fields[4], fields[5]});
  }
  return objects;
}

bool save_store(const std::vector<WpsObject>& objects) {
  // An empty store leaves nothing on the drive: the last object removed takes the file, and
  // the store's folder when nothing else is in it, so the drive is as it was before the
  // first object.
  if (objects.empty()) {
    const std::string path = wps_store_path();
    APIRET rc = DosDelete(path.c_str());
    // A file or folder that is already gone is as good as deleted.
    if (rc != NO_ERROR && rc != ERROR_FILE_NOT_FOUND && rc != ERROR_PATH_NOT_FOUND) return false;
    DosDeleteDir(path.substr(0, path.rfind('\\')).c_str());
    return true;
  }
  std::vector<std::vector<std::string>> records;
  // The field order and the decimal handle must match what load_store expects.
  for (const WpsObject& o : objects)
    records.push_back(
        {std::to_string(o.handle), o.object_id, o.class_name, o.title, o.location, o.setup});
  return write_store_file(wps_store_path(), records);
}

}  // namespace wps
}  // namespace pmsfx
