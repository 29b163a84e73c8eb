/*
 * Runs the builder's subcommands, from packing an installer to listing, checking and unpacking
 * one. Each command first sorts its arguments with parse, answers misuse through usage_error with
 * exit code 2 and failed work through fail with 1, and returns 0 on success. The commands that
 * read an installer go through open_installer, which checks the header and finds the package
 * sections, and then hand each section to walk_archive. Extracting from an installer and from a
 * bare archive share extract_archive_to. Messages go to stderr and results to stdout.
 */
#include "commands.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "archive/ace_encoder.h"
#include "archive_walk.h"
#include "folder_writer.h"
#include "installer_builder.h"
#include "payload/payload_reader.h"
#include "pmsfx_build_info.h"
#include "progress.h"
#include "source_tree.h"

namespace pmsfx::build {

namespace fs = std::filesystem;

// Returns the exit code along with printing, so that a command can end with return fail(...).
int fail(const std::string& text) {
  std::fprintf(stderr, "pmsfx-build: %s\n", text.c_str());
  return 1;
}

void warn(const std::string& text) {
  std::fprintf(stderr, "pmsfx-build: warning: %s\n", text.c_str());
}

void note(const std::string& text) { std::fprintf(stderr, "pmsfx-build: %s\n", text.c_str()); }

// cmd_build calls this for a failed build too, so the notes gathered up to the failure still
// appear before the error.
void report_build_notes(const BuildSummary& summary) {
  for (const std::string& link : summary.links) note("followed the symbolic link " + link);
  for (const std::string& warning : summary.warnings) warn(warning);
}

int usage_error(const std::string& text) {
  std::fprintf(stderr, "pmsfx-build: %s (see pmsfx-build --help)\n", text.c_str());
  return 2;
}

// Follows the /proc link to the running program, so the result does not depend on the current
// folder or PATH. Only when the link cannot be read does it fall back to the current folder.
std::string executable_folder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

// The stub next to the builder wins. The installed place is taken only when the first is missing
// and the second exists; when neither does, the path beside the builder is returned, so the caller
// still has to cope with a missing file.
fs::path default_stub() {
  const fs::path folder = executable_folder();
  const fs::path beside = folder / "pmsfx-stub";
  const fs::path installed = (folder / PMSFX_STUB_FROM_BUILDER / "pmsfx-stub").lexically_normal();
  std::error_code ec;
  if (!fs::exists(beside, ec) && fs::exists(installed, ec)) return installed;
  return beside;
}

namespace {

// Closes without looking at the result, which is enough for reading. cmd_ace, which writes,
// releases its file and calls fclose itself to see write errors.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Options of one subcommand: flags with a value, plain flags and positional arguments.
struct Parsed {
  // Arguments that are neither options nor option values, in the order given.
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<std::string> flags;
  // Set when parsing stopped early; the other members are then incomplete, so callers check this
  // first.
  std::string error;
  // The first of repeated options counts. The pointer leads into values and holds only as long as
  // this Parsed lives unchanged.
  const std::string* value(const std::string& name) const {
    for (auto& [k, v] : values)
      if (k == name) return &v;
    return nullptr;
  }
  bool flag(const std::string& name) const {
    for (auto& f : flags)
      if (f == name) return true;
    return false;
  }
};

// Splits args by the two lists of names the command accepts. An option must match a name exactly,
// so "--level=best" is unknown while "--level best" works. Options and positional arguments may be
// mixed in any order.
Parsed parse(const Args& args, const std::vector<std::string>& with_value,
             const std::vector<std::string>& plain) {
  Parsed p;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto in = [&](const std::vector<std::string>& list) {
      for (auto& s : list)
        if (s == a) return true;
      return false;
    };
    if (in(with_value)) {
      if (i + 1 >= args.size()) {
        p.error = a + " needs a value";
        return p;
      }
      // The next argument is taken whatever it looks like: "-o -q" makes "-q" the value of -o. The
      // increment keeps the loop from reading it again.
      p.values.emplace_back(a, args[++i]);
    } else if (in(plain)) {
      // A lone "-" is too short to be an option and becomes a positional argument.
      p.flags.push_back(a);
    } else if (a.size() > 1 && a[0] == '-') {
      p.error = "unknown option " + a;
      return p;
    } else {
      p.positional.push_back(a);
    }
  }
  return p;
}

// Leaves level untouched when the option is missing, so the default already in the caller's
// settings stands.
bool level_option(const Parsed& p, CompressionLevel& level, std::string& error) {
  const std::string* l = p.value("--level");
  if (l && !parse_compression_level(*l, level)) {
    error = "--level must be fast, normal or best, not \"" + *l + "\"";
    return false;
  }
  return true;
}

// More threads than this would only hold more archives in memory and on disk.
constexpr int kMaxJobs = 64;
// The default: the processors this process may use, at most this many (the output is the
// same for any number, and past it a build gains little).
constexpr unsigned kDefaultJobsMost = 8;

// --jobs N, or the default when it is not given.
bool jobs_option(const Parsed& p, unsigned& jobs, std::string& error) {
  const std::string* text = p.value("--jobs");
  if (!text) {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 when it cannot tell, which the clamp turns into 1.
    jobs = static_cast<unsigned>(std::clamp<long>(online, 1, kDefaultJobsMost));
    cpu_set_t allowed;
    // The affinity mask can only lower the number: with 16 processors online jobs is 8 here, a
    // mask of 4 makes it 4, and a mask of 12 leaves it at 8. If the call fails, the count from
    // sysconf stays.
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
      jobs = std::clamp<unsigned>(static_cast<unsigned>(CPU_COUNT(&allowed)), 1, jobs);
    return true;
  }
  // At most three digits keeps stoi from throwing on a number too large for int. Other text
  // becomes 0 and is refused by the range check below, so "007" gives 7 while "-1", "65" and
  // "1000" are errors.
  const bool digits = !text->empty() && text->size() <= 3 &&
                      text->find_first_not_of("0123456789") == std::string::npos;
  const int n = digits ? std::stoi(*text) : 0;
  if (n < 1 || n > kMaxJobs) {
    error =
        "--jobs must be a number from 1 to " + std::to_string(kMaxJobs) + ", not \"" + *text + "\"";
    return false;
  }
  jobs = static_cast<unsigned>(n);
  return true;
}

// Units are decimal, and each starts only at five digits of the smaller one: 9999 prints as "9999
// bytes", 10000 as "10.0 kB" and 10000000 as "10.0 MB".
std::string human(std::uint64_t bytes) {
  char text[32];
  if (bytes >= 10'000'000)
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  else if (bytes >= 10'000)
    std::snprintf(text, sizeof text, "%.1f kB", static_cast<double>(bytes) / 1e3);
  else
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  return text;
}

// An installer opened for reading: its header and the sections of its packages.
struct Installer {
  // Stays open after open_installer, because the commands read the archives from it at the offsets
  // in sections.
  File stream;
  PayloadHeader header;
  // One for each package the header counts, in package order.
  std::vector<PackageSection> sections;
};

// On false, inst may be partly filled and error names the path and the reason. The checks go from
// the header's presence to its contents to the sections, since package_count means something only
// once the header is whole.
bool open_installer(const std::string& path, Installer& inst, std::string& error) {
  inst.stream.reset(std::fopen(path.c_str(), "rb"));
  if (!inst.stream) {
    error = path + ": cannot be opened";
    return false;
  }
  // Negative means no header was found, 0 one without its end, and a positive result a header that
  // was read.
  int r = read_header(inst.stream.get(), inst.header);
  if (r < 0) {
    error = path + ": no installer header (not an installer)";
    return false;
  }
  if (r == 0) {
    error = path + ": the installer header is damaged (no terminator)";
    return false;
  }
  // What the installer itself refuses at start-up (exit code 3).
  std::string fault = header_fault(inst.header);
  if (!fault.empty()) {
    error = path + ": the installer header is incomplete: " + fault;
    return false;
  }
  for (int i = 0; i < inst.header.package_count; ++i) {
    PackageSection s;
    if (!find_section(inst.stream.get(), i, s)) {
      error = path + ": package " + std::to_string(i) + " is missing";
      return false;
    }
    inst.sections.push_back(s);
  }
  return true;
}

const char* method_name(std::uint8_t m) { return m == 0 ? "stored" : m == 1 ? "lz77" : "unknown"; }

// An empty file counts as 100.0%, which avoids dividing by zero. Values below 1000% take six
// characters with the percent sign, the width print_entry leaves blank for directories.
std::string ratio(std::uint64_t packed, std::uint64_t size) {
  char text[16];
  std::snprintf(text, sizeof text, "%5.1f%%",
                size ? 100.0 * static_cast<double>(packed) / static_cast<double>(size) : 100.0);
  return text;
}

// Names come from the archive, so they pass through printable_name before they reach the terminal.
// A directory has blank number columns and a backslash after its name.
void print_entry(const WalkEntry& e) {
  const std::string name = printable_name(e.name);
  if (e.directory())
    std::printf("  %10s %10s %6s %-6s %s\\\n", "", "", "", "dir", name.c_str());
  else
    std::printf("  %10u %10u %s %-6s %s\n", e.size, e.packed, ratio(e.packed, e.size).c_str(),
                method_name(e.method), name.c_str());
}

// Extracts the archive at [start, start + size) below dir. Returns the exit code.
int extract_archive_to(std::FILE* stream, std::uint64_t start, std::uint64_t size,
                       const fs::path& dir, const std::string& what, bool quiet) {
  FolderWriter writer(dir);
  // The first error of the writer, shared by the three callbacks below. The walk itself only
  // learns that it should skip or stop.
  std::string write_error;
  ProgressBar bar(size, "extracting", quiet);
  std::uint64_t done = 0;
  WalkVisitor v;
  v.entry = [&](const WalkEntry& e) {
    // After a failed begin or end the walk still runs over the remaining headers, but this makes
    // it skip their data, so nothing more is written.
    if (!write_error.empty()) return false;
    if (!writer.begin(e)) write_error = writer.error();
    return write_error.empty();
  };
  v.data = [&](const std::uint8_t* p, std::size_t n) {
    if (!writer.write(p, n)) {
      write_error = writer.error();
      // Returning false ends the walk, unlike a false from the entry callback, which only skips
      // that entry.
      return false;
    }
    done += n;
    bar.update(done);
    return true;
  };
  // The CRC result is ignored here because a mismatch already makes r.ok false. The entry is ended
  // either way.
  v.done = [&](const WalkEntry& e, bool) {
    if (!writer.end(e) && write_error.empty()) write_error = writer.error();
  };
  WalkResult r = walk_archive(stream, start, size, true, v);
  bar.finish();
  // Checked before r.ok: after a refused write the walk's own problem only says "not written",
  // while write_error holds the cause.
  if (!write_error.empty()) return fail(what + ": " + write_error);
  if (!r.ok) return fail(what + ": " + r.problem);
  if (!quiet)
    std::printf("%s: %u entries extracted into %s\n", what.c_str(), r.entries, dir.c_str());
  return 0;
}

}  // namespace

int cmd_build(const Args& args) {
  Parsed p = parse(args, {"-o", "--output", "--stub", "--level", "--jobs"},
                   {"--stored", "-q", "--quiet", "--no-check", "--strict", "--follow-symlinks"});
  if (!p.error.empty()) return usage_error(p.error);
  if (p.positional.size() != 1) return usage_error("build needs one PRODUCT.toml");
  // With both spellings given, -o wins over --output wherever they stand.
  const std::string* out = p.value("-o") ? p.value("-o") : p.value("--output");
  if (!out) return usage_error("build needs -o SETUP");
  BuildSettings s;
  s.product = p.positional[0];
  s.output = *out;
  s.stub = p.value("--stub") ? fs::path(*p.value("--stub")) : default_stub();
  s.stored = p.flag("--stored");
  s.quiet = p.flag("-q") || p.flag("--quiet");
  s.check_pages = !p.flag("--no-check");
  s.strict = p.flag("--strict");
  s.follow_symlinks = p.flag("--follow-symlinks");
  std::string error;
  if (!level_option(p, s.level, error)) return usage_error(error);
  if (!jobs_option(p, s.jobs, error)) return usage_error(error);
  BuildSummary summary;
  const bool built = build_installer(s, summary, error);
  report_build_notes(summary);
  if (!built) return fail(error);
  if (!s.quiet)
    std::printf("%s: %d packages, %llu entries, %s packed into %s (installer %s)\n",
                s.output.c_str(), summary.packages, static_cast<unsigned long long>(summary.files),
                human(summary.bytes).c_str(), human(summary.archives).c_str(),
                human(summary.output).c_str());
  return 0;
}

// Prints the header fields with their numbers, then each package with its totals and entries. Only
// archive headers are read, so damaged file data does not show here; cmd_verify decodes it.
int cmd_list(const Args& args) {
  Parsed p = parse(args, {}, {});
  if (!p.error.empty()) return usage_error(p.error);
  if (p.positional.size() != 1) return usage_error("list needs one SETUP");
  Installer inst;
  std::string error;
  if (!open_installer(p.positional[0], inst, error)) return fail(error);
  const PayloadHeader& h = inst.header;
  static const char* names[] = {
      "app_name",         "app_version", "installer_title", "default_path",    "folder_list",
      "program_list",     "shadow_list", "object_list",     "config_set_list", "config_path_list",
      "config_line_list", "ask_desktop", "ask_config",      "ask_overwrite"};
  // names has to keep one string for each text field, in field order: a larger kTextFieldCount
  // without a new name would read past the array.
  for (int i = 0; i < kTextFieldCount; ++i)
    std::printf("%2d %-16s %s\n", i, names[i], h.text_field(i)->c_str());
  std::printf("14 %-16s %d\n", "package_count", h.package_count);
  // Package names continue the numbering after package_count, which is 14.
  for (std::size_t i = 0; i < h.package_names.size(); ++i)
    std::printf("%2zu %-16s %s\n", 15 + i, "package_name", h.package_names[i].c_str());
  // A damaged package is reported and makes the exit code 1, but the packages after it are still
  // listed.
  int status = 0;
  for (const PackageSection& s : inst.sections) {
    std::uint64_t size = 0, packed = 0;
    std::vector<WalkEntry> entries;
    WalkVisitor v;
    // Collects the entries instead of printing them, because the line with the package's totals
    // comes first.
    v.entry = [&](const WalkEntry& e) {
      entries.push_back(e);
      size += e.size;
      packed += e.packed;
      return false;
    };
    WalkResult r = walk_archive(inst.stream.get(), static_cast<std::uint64_t>(s.archive_offset),
                                static_cast<std::uint64_t>(s.archive_size), false, v);
    // The header may hold fewer names than packages; a package without one is shown with an empty
    // name.
    const std::string name =
        s.index < static_cast<int>(h.package_names.size()) ? h.package_names[s.index] : "";
    std::printf("\npackage %d \"%s\": %d files, archive %lld bytes%s, %s of %s (%s)\n", s.index,
                name.c_str(), s.file_count, static_cast<long long>(s.archive_size),
                r.solid ? " solid" : "", human(packed).c_str(), human(size).c_str(),
                ratio(packed, size).c_str());
    for (const WalkEntry& e : entries) print_entry(e);
    if (!r.ok) status = fail("package " + std::to_string(s.index) + ": " + r.problem);
  }
  return status;
}

// Decodes every package with an empty visitor: no callback means each entry is wanted and its
// bytes are dropped, so what remains is the check of headers, names and CRCs. The first bad
// package ends the command.
int cmd_verify(const Args& args) {
  Parsed p = parse(args, {}, {"-q", "--quiet"});
  if (!p.error.empty()) return usage_error(p.error);
  if (p.positional.size() != 1) return usage_error("verify needs one SETUP");
  const bool quiet = p.flag("-q") || p.flag("--quiet");
  Installer inst;
  std::string error;
  if (!open_installer(p.positional[0], inst, error)) return fail(error);
  std::uint64_t total = 0, done = 0;
  // Progress counts packed archive bytes and moves on by a whole package at a time.
  for (const PackageSection& s : inst.sections) total += static_cast<std::uint64_t>(s.archive_size);
  ProgressBar bar(total, "verifying", quiet);
  std::uint32_t entries = 0;
  for (const PackageSection& s : inst.sections) {
    WalkResult r = walk_archive(inst.stream.get(), static_cast<std::uint64_t>(s.archive_offset),
                                static_cast<std::uint64_t>(s.archive_size), true, WalkVisitor{});
    done += static_cast<std::uint64_t>(s.archive_size);
    bar.update(done);
    const std::string what = "package " + std::to_string(s.index);
    if (!r.ok) {
      bar.finish();
      return fail(p.positional[0] + ": " + what + ": " + r.problem);
    }
    // An archive can read without an error and still hold a different number of entries than its
    // section records, for example 11 where the section says 12.
    if (r.entries != static_cast<std::uint32_t>(s.file_count)) {
      bar.finish();
      return fail(p.positional[0] + ": " + what + ": " + std::to_string(r.entries) +
                  " entries, its section says " + std::to_string(s.file_count));
    }
    entries += r.entries;
  }
  bar.finish();
  if (!quiet)
    std::printf("%s: %zu packages, %u entries, every CRC correct\n", p.positional[0].c_str(),
                inst.sections.size(), entries);
  return 0;
}

int cmd_extract(const Args& args) {
  Parsed p = parse(args, {"-p", "-d"}, {"-q", "--quiet"});
  if (!p.error.empty()) return usage_error(p.error);
  if (p.positional.size() != 1) return usage_error("extract needs one SETUP");
  if (!p.value("-d")) return usage_error("extract needs -d DIR");
  const bool quiet = p.flag("-q") || p.flag("--quiet");
  Installer inst;
  std::string error;
  if (!open_installer(p.positional[0], inst, error)) return fail(error);
  // -1 stands for all packages.
  int only = -1;
  if (const std::string* n = p.value("-p")) {
    char* end = nullptr;
    long v = std::strtol(n->c_str(), &end, 10);
    // The empty string needs its own test, since strtol reads it as 0 with nothing left over; *end
    // refuses trailing text such as "1x". The range is known only once the installer is open, so
    // this usage error comes after open_installer.
    if (n->empty() || *end || v < 0 || v >= static_cast<long>(inst.sections.size()))
      return usage_error("-p must name a package from 0 to " +
                         std::to_string(inst.sections.size() - 1));
    only = static_cast<int>(v);
  }
  const fs::path dir = *p.value("-d");
  // DIR itself is the user's to choose; a package's folder in it must not lead elsewhere,
  // and nothing is written before that is known.
  for (const PackageSection& s : inst.sections) {
    // symlink_status looks at the link itself, where status would follow it. A folder that does
    // not exist yet is no link and passes. This loop stays apart from the writing one: a link at
    // DIR/2 must be found before packages 0 and 1 are extracted.
    const fs::path target = dir / std::to_string(s.index);
    std::error_code ec;
    if (only < 0 && fs::is_symlink(fs::symlink_status(target, ec)))
      return fail(target.string() + ": a link in the output folder; package " +
                  std::to_string(s.index) + " is not written through it");
  }
  for (const PackageSection& s : inst.sections) {
    if (only >= 0 && s.index != only) continue;
    // One package goes straight into DIR; all of them into DIR/0, DIR/1, ...
    fs::path target = only >= 0 ? dir : dir / std::to_string(s.index);
    int rc = extract_archive_to(inst.stream.get(), static_cast<std::uint64_t>(s.archive_offset),
                                static_cast<std::uint64_t>(s.archive_size), target,
                                "package " + std::to_string(s.index), quiet);
    // The first failure ends the command; packages extracted before it stay on disk.
    if (rc) return rc;
  }
  return 0;
}

// Works in stages: scan all folders, check the names, pack into a temporary file, then rename it
// to the output. Until the rename, an existing output file is untouched.
int cmd_ace(const Args& args) {
  Parsed p = parse(args, {"-o", "--level", "--jobs"},
                   {"--stored", "--separate", "-q", "--quiet", "--follow-symlinks"});
  if (!p.error.empty()) return usage_error(p.error);
  const std::string* out = p.value("-o");
  if (!out) return usage_error("ace needs -o FILE.ace");
  if (p.positional.empty()) return usage_error("ace needs at least one DIR");
  EncoderOptions options;
  std::string error;
  if (!level_option(p, options.level, error)) return usage_error(error);
  if (!jobs_option(p, options.threads, error)) return usage_error(error);
  options.store_only = p.flag("--stored");
  options.solid = !p.flag("--separate");
  options.creation_time = dos_time_from_unix(build_time());
  const bool quiet = p.flag("-q") || p.flag("--quiet");

  std::vector<TreeEntry> all;
  // The folders' entries are joined in the order given, and the names inside the archive do not
  // tell which folder they came from.
  for (const std::string& dir : p.positional) {
    std::vector<TreeEntry> entries;
    if (!scan_tree(dir, entries, error, p.flag("--follow-symlinks"))) return fail(error);
    for (const TreeEntry& e : entries)
      if (!e.link.empty()) note("followed the symbolic link " + e.name + " -> " + e.link.string());
    all.insert(all.end(), entries.begin(), entries.end());
  }
  // The names build refuses, over all folders together: an installer could not write them,
  // or would write two of them as one file.
  std::map<std::string, const TreeEntry*> folded;
  for (const TreeEntry& e : all) {
    std::string problem = name_problem(e.name, 0);
    if (!problem.empty()) return fail(printable_name(e.host.string()) + ": " + problem);
    // emplace keeps the earlier entry, so twin is the one seen first: "Readme.txt" from one folder
    // is named when "README.TXT" from the next is refused. The map points into all, which must not
    // grow after this.
    auto [twin, fresh] = folded.emplace(fold_name_case(e.name), &e);
    if (!fresh)
      return fail(printable_name(e.host.string()) + ": \"" + printable_name(e.name) + "\" and \"" +
                  printable_name(twin->second->name) + "\" (" +
                  printable_name(twin->second->host.string()) +
                  ") differ only in letter case, which OS/2 does not tell apart");
  }
  std::uint64_t total = 0;
  for (auto& e : all) total += e.size;
  // Lies in the output's own folder, so the rename at the end stays within one file system.
  const std::string temp = *out + ".partial";
  File file(std::fopen(temp.c_str(), "wb"));
  if (!file) return fail(temp + ": cannot be created");
  ProgressBar bar(total, "packing", quiet);
  std::uint64_t before = 0;
  AceEncoder enc(file.get(), options);
  // before holds the sizes of the entries already added and is captured by reference, so the bar
  // runs on across entries: with 300 bytes before and 50 read it shows 350.
  enc.set_progress([&](std::uint64_t read) { bar.update(before + read); });
  bool ok = true;
  for (const TreeEntry& e : all) {
    EntryMeta meta;
    if (!host_entry_meta(e.host.string(), e.name, meta, error)) {
      ok = false;
      break;
    }
    if (!(e.directory ? enc.add_directory(meta) : enc.add_file(meta, e.host.string()))) {
      error = enc.error();
      ok = false;
      break;
    }
    before += e.size;
  }
  // Skipped after an earlier failure, so that error is kept and an incomplete archive is not
  // finished.
  if (ok && !enc.finish()) {
    error = enc.error();
    ok = false;
  }
  bar.finish();
  // Must be read while the stream is open; it serves only the summary line.
  std::uint64_t size = static_cast<std::uint64_t>(std::ftell(file.get()));
  // release hands the stream over, so FileCloser does not close it a second time. Buffered bytes
  // may reach the disk only in fclose, so a full disk can first show here; an error found earlier
  // is kept.
  if (std::fclose(file.release()) != 0 && ok) {
    error = temp + ": write error";
    ok = false;
  }
  std::error_code ec;
  if (!ok) {
    // ec is ignored: the packing error is the one to report, even if the temporary file cannot be
    // removed.
    fs::remove(temp, ec);
    return fail(error);
  }
  fs::rename(temp, *out, ec);
  if (ec) return fail(*out + ": " + ec.message());
  if (!quiet)
    std::printf("%s: %zu entries, %s packed into %s\n", out->c_str(), all.size(),
                human(total).c_str(), human(size).c_str());
  return 0;
}

// Treats the whole file as one archive starting at offset 0, without an installer header or
// sections.
int cmd_unace(const Args& args) {
  Parsed p = parse(args, {"-d"}, {"-q", "--quiet"});
  if (!p.error.empty()) return usage_error(p.error);
  if (p.positional.size() != 1) return usage_error("unace needs one FILE.ace");
  if (!p.value("-d")) return usage_error("unace needs -d DIR");
  File file(std::fopen(p.positional[0].c_str(), "rb"));
  if (!file) return fail(p.positional[0] + ": cannot be opened");
  // The size comes from the end position; walk_archive seeks to the start itself, so no rewind is
  // needed.
  std::fseek(file.get(), 0, SEEK_END);
  std::uint64_t size = static_cast<std::uint64_t>(std::ftell(file.get()));
  return extract_archive_to(file.get(), 0, size, *p.value("-d"), p.positional[0],
                            p.flag("-q") || p.flag("--quiet"));
}

}  // namespace pmsfx::build
