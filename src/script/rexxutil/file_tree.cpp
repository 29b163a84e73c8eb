// SysFileTree: the files and folders that match a pattern, as lines of a stem.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp/cp.h"
#include "script/find_entries.h"
#include "script/rexxutil/rexxutil_args.h"
#include "script/rexxutil/rexxutil_functions.h"

namespace pmsfx::rexxutil {
namespace {

// Both searches in Walk::folder ask with this full set; the choice by options and mask is made
// there on the results.
constexpr ULONG kEveryEntry =
    FILE_ARCHIVED | FILE_DIRECTORY | FILE_HIDDEN | FILE_READONLY | FILE_SYSTEM;
// The attribute letters in the order of a result line and of the attribute masks.
constexpr ULONG kMaskBits[5] = {FILE_ARCHIVED, FILE_DIRECTORY, FILE_HIDDEN, FILE_READONLY,
                                FILE_SYSTEM};
// Read with the same index as kMaskBits, so a new order in one needs the same order in the other.
constexpr char kMaskLetters[] = "ADHRS";

// The defaults list files and folders of one folder with full lines. An empty must or change means
// that no mask was given, and Walk then skips that step.
struct Options {
  bool files = true, dirs = true, recurse = false, names_only = false;
  char time_form = ' ';  // ' ' MM/DD/YY HH:MMa, 'T' YY/MM/DD/HH/MM, 'L' YYYY-MM-DD HH:MM:SS
  std::string must;      // five of '*', '+', '-' (ADHRS): what a found entry must carry
  std::string change;    // five of '*', '+', '-': attributes to give found entries
};

// Letters count in either case and any order, and of several T and L the last one wins. An unknown
// letter gives false, which SysFileTree answers with kIncorrectCall.
bool parse_options(const std::string& text, Options& o) {
  bool f = false, d = false;
  for (char c : upper(text)) {
    switch (c) {
      case 'F':
        f = true;
        break;
      case 'D':
        d = true;
        break;
      case 'B':
        f = d = true;
        break;
      case 'S':
        o.recurse = true;
        break;
      case 'O':
        o.names_only = true;
        break;
      case 'T':
      case 'L':
        o.time_form = c;
        break;
      default:
        return false;
    }
  }
  // Without F, D or B both defaults stay true. "FS" leaves files true and makes dirs false, while
  // "FD" selects the same as "B".
  if (f || d) o.files = f, o.dirs = d;
  return true;
}

// mask_allows and changed read mask[0] to mask[4] unchecked, so a mask has to pass here before it
// reaches them.
bool valid_mask(const std::string& mask) {
  return mask.size() == 5 && mask.find_first_not_of("*+-") == std::string::npos;
}

// A '*' accepts either state. With "+**-*" an archived, hidden entry passes and an archived,
// read-only one does not.
bool mask_allows(const std::string& mask, ULONG attributes) {
  for (int i = 0; i < 5; ++i) {
    bool has = attributes & kMaskBits[i];
    if ((mask[i] == '+' && !has) || (mask[i] == '-' && has)) return false;
  }
  return true;
}

// A '*' keeps the bit as it is: "+**-*" turns hidden and read-only into archived and hidden.
ULONG changed(const std::string& mask, ULONG attributes) {
  for (int i = 0; i < 5; ++i) {
    if (kMaskBits[i] == FILE_DIRECTORY) continue;  // no call turns a file into a folder
    if (mask[i] == '+') attributes |= kMaskBits[i];
    if (mask[i] == '-') attributes &= ~kMaskBits[i];
  }
  return attributes;
}

// An archived, read-only file gives "A--R-".
std::string attribute_text(ULONG attributes) {
  std::string text = "-----";
  for (int i = 0; i < 5; ++i)
    if (attributes & kMaskBits[i]) text[i] = kMaskLetters[i];
  return text;
}

std::string stamp_text(const FILEFINDBUF3& e, char form) {
  const FDATE& d = e.fdateLastWrite;
  const FTIME& t = e.ftimeLastWrite;
  char text[32];
  // The year field counts from 1980, so 45 is 2025, and the two-digit forms print 25.
  int year = 1980 + d.year;
  if (form == 'T') {
    std::snprintf(text, sizeof text, "%02d/%02d/%02d/%02d/%02d", year % 100, d.month, d.day,
                  t.hours, t.minutes);
  } else if (form == 'L') {
    // The seconds are stored in steps of two, so a stored 29 prints as 58.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, d.month, d.day, t.hours,
                  t.minutes, t.twosecs * 2);
  } else {
    // On the 12-hour clock, hour 0 prints as 12 with 'a', 12 as 12 with 'p', and 13 as 1 with 'p'.
    int hour = t.hours % 12 == 0 ? 12 : t.hours % 12;
    std::snprintf(text, sizeof text, "%2d/%02d/%02d  %2d:%02d%c", d.month, d.day, year % 100, hour,
                  t.minutes, t.hours < 12 ? 'a' : 'p');
  }
  return text;
}

// A root such as "C:\" already ends in the separator and must not get a second one. The folder may
// not be empty, because back() needs a character.
std::string joined(const std::string& folder, const std::string& name) {
  return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// Holds only a reference to the options, which therefore must outlive the walk. A folder's own
// matches come before those of its subfolders.
struct Walk {
  const Options& options;
  std::vector<std::string> lines;

  void folder(const std::string& dir, const std::string& pattern) {
    // The entry is taken by non-const reference because give_attributes updates its attrFile, and
    // the line built below shows the new attributes.
    for (FILEFINDBUF3& e : find_entries(joined(dir, pattern), kEveryEntry)) {
      bool is_dir = e.attrFile & FILE_DIRECTORY;
      if (is_dir ? !options.dirs : !options.files) continue;
      // This test comes before the change, so must is compared with the attributes the entry was
      // found with.
      if (!options.must.empty() && !mask_allows(options.must, e.attrFile)) continue;
      std::string name = joined(dir, e.achName);
      if (!options.change.empty()) give_attributes(name, e);
      if (options.names_only) {
        lines.push_back(name);
        continue;
      }
      char size[16];
      std::snprintf(size, sizeof size, "%10lu", static_cast<unsigned long>(e.cbFile));
      lines.push_back(stamp_text(e, options.time_form) + "  " + size + "  " +
                      attribute_text(e.attrFile) + "  " + name);
    }
    if (!options.recurse) return;
    // A second search with "*" is needed because a pattern such as "*.TXT" need not match the
    // folder names. Subfolders are entered even when dirs is false or their attributes fail the
    // mask.
    for (const FILEFINDBUF3& e : find_entries(joined(dir, "*"), kEveryEntry))
      if (e.attrFile & FILE_DIRECTORY) folder(joined(dir, e.achName), pattern);
  }

  void give_attributes(const std::string& name, FILEFINDBUF3& e) {
    FILESTATUS3 status{};  // zero stamps stay as they are
    status.attrFile = changed(options.change, e.attrFile);
    // When the call fails, e keeps its old attributes, the line shows those, and the walk goes on.
    if (DosSetPathInfo(name.c_str(), FIL_STANDARD, &status, sizeof status, 0) == NO_ERROR)
      e.attrFile = status.attrFile | (e.attrFile & FILE_DIRECTORY);
  }
};

}  // namespace

// SysFileTree(filespec, stem [, options [, tattrib [, nattrib]]]) -> 0
PMSFX_REXXUTIL_HANDLER(SysFileTree) {
  if (!arguments_ok(argc, argv, 2, 5)) return kIncorrectCall;
  Options options;
  // Options and both masks are checked before the walk begins, so a call refused for them has
  // changed no attributes.
  if (given(argc, argv, 2) && !parse_options(script_text(argv[2]), options)) return kIncorrectCall;
  if (given(argc, argv, 3)) {
    options.must = upper(script_text(argv[3]));
    if (!valid_mask(options.must)) return kIncorrectCall;
  }
  if (given(argc, argv, 4)) {
    options.change = upper(script_text(argv[4]));
    if (!valid_mask(options.change)) return kIncorrectCall;
  }
  std::string spec = script_text(argv[0]);
  std::string stem = stem_name(script_text(argv[1]));

  // The folder part and the pattern; a spec that ends in a separator means all of the folder.
  size_t cut = spec.find_last_of("\\/:");
  // The separator stays with the folder: "C:\OS2\*.INI" splits into "C:\OS2\" and "*.INI", and a
  // bare "*.INI" is looked for in ".".
  std::string folder = cut == std::string::npos ? "." : spec.substr(0, cut + 1);
  std::string pattern = cut == std::string::npos ? spec : spec.substr(cut + 1);
  if (pattern.empty()) pattern = "*";
  if (folder.size() == 2 && folder[1] == ':') folder += '.';  // "D:" is D:'s current folder
  char full[CCHMAXPATH];
  Walk walk{options, {}};
  // The walk starts from the full name, so the lines carry full paths even for a relative spec. A
  // folder that cannot be resolved gives no lines, and the call still returns 0 with a count of 0.
  if (DosQueryPathInfo(folder.c_str(), FIL_QUERYFULLNAME, full, sizeof full) == NO_ERROR)
    walk.folder(full, pattern);

  // Lines are numbered from 1, since element 0 holds the count.
  for (size_t i = 0; i < walk.lines.size(); ++i)
    set_variable(stem + std::to_string(i + 1), walk.lines[i]);
  if (!set_variable(stem + "0", std::to_string(walk.lines.size()))) return kIncorrectCall;
  return rc_result(result, 0);
}

}  // namespace pmsfx::rexxutil
