/*
 * Turns a product description and a stub into one installer file, laid out as stub, header block,
 * then one section per package. The description, folder scans, page scripts and stub are checked
 * before the output is opened. Each package is then encoded into a temporary file of its own,
 * possibly on several threads, while the calling thread appends finished archives in package
 * order. The encodings share a progress count, guarded by a mutex, and a pool of encoder threads;
 * their other results go into per-package slots. The file gets its final name only after it is
 * completely written and closed.
 */
#include "installer_builder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include "archive/ace_encode_threads.h"
#include "archive/ace_format.h"
#include "header_plan.h"
#include "ordered_jobs.h"
#include "page_check.h"
#include "payload/payload_format.h"
#include "payload/payload_writer.h"
#include "payload/stub_signature.h"
#include "product.h"
#include "progress.h"
#include "source_tree.h"

namespace pmsfx::build {

namespace fs = std::filesystem;

namespace {

// The first script the installer runs, which package 0 must hold at its top.
constexpr char kFirstPage[] = "page1.cmd";
// Where package 0's files go on the installer's side: the temporary directory, whose
// length is unknown here; this much room is kept for it.
constexpr std::size_t kTempPathRoom = 64;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Folds byte by byte, so "PAGE1.CMD" equals "page1.cmd". The casts keep bytes above 127 from
// reaching tolower as negative values, which it does not accept.
bool equal_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Copies from the current position of from to its end, in pieces of 64 KiB. A read of 0 bytes
// means either the end or a failure, so ferror decides the result; a write still in the buffer of
// to can fail later, when it is flushed.
bool copy_stream(std::FILE* from, std::FILE* to) {
  std::vector<char> piece(1 << 16);
  std::size_t n;
  while ((n = std::fread(piece.data(), 1, piece.size(), from)) > 0)
    if (std::fwrite(piece.data(), 1, n, to) != n) return false;
  return !std::ferror(from);
}

// The stub must be a pmsfx stub, and must not hold either marker in plain form: the
// installer would find that copy instead of the payload's (an installer given as the stub).
bool check_stub(const fs::path& stub, std::string& error) {
  std::ifstream in(stub, std::ios::binary);
  if (!in) {
    error = "stub " + stub.string() + " cannot be read (give one with --stub FILE)";
    return false;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.find(decode_marker_string(kStubSignatureEncoded)) == std::string::npos) {
    error = "stub " + stub.string() +
            " is not a pmsfx stub (it lacks the stub's signature); give the pmsfx-stub of this "
            "pmsfx-build with --stub, or leave --stub out to use the one beside pmsfx-build";
    return false;
  }
  for (const char* encoded : {kHeaderMarkerEncoded, kSectionMarkerEncoded}) {
    if (bytes.find(decode_marker_string(encoded)) != std::string::npos) {
      error = "stub " + stub.string() +
              " holds a payload marker in plain form; it cannot carry a payload";
      return false;
    }
  }
  return true;
}

struct PackagePlan {
  std::string label;
  std::vector<TreeEntry> entries;
  bool solid = true;
};

// Encodes one package's tree into archive (a temporary file); advance(n) is told of every n
// bytes read.
bool encode_package(const PackagePlan& plan, const BuildSettings& settings,
                    const std::shared_ptr<EncodeThreads>& threads, std::uint32_t creation_time,
                    std::FILE* archive, const std::function<void(std::uint64_t)>& advance,
                    std::string& error) {
  EncoderOptions options;
  options.level = settings.level;
  options.store_only = settings.stored;
  options.solid = plan.solid;
  options.creation_time = creation_time;
  options.pool = threads;
  std::uint64_t total = 0;
  for (const TreeEntry& e : plan.entries) total += e.size;
  // The dictionary is the smallest power of two that holds the package's total size, within the
  // format's limits: for 3,000,000 bytes that is 22 bits (4,194,304), if the limits allow it.
  unsigned bits = ace::kDictBitsMin;
  while (bits < ace::kDictBitsMax && (std::uint64_t{1} << bits) < total) ++bits;
  options.dictionary_bits = bits;

  AceEncoder encoder(archive, options);
  std::uint64_t told = 0;  // of the entry in hand
  // The encoder reports the bytes read so far in the entry, while advance wants the increase:
  // reports of 100 and then 250 pass on 100 and 150.
  encoder.set_progress([&](std::uint64_t read) {
    advance(read - told);
    told = read;
  });
  for (const TreeEntry& e : plan.entries) {
    EntryMeta meta;
    if (!host_entry_meta(e.host.string(), e.name, meta, error)) return false;
    // Each entry counts from 0 again; with the old figure left in place the unsigned subtraction
    // above could wrap.
    told = 0;
    bool ok = e.directory ? encoder.add_directory(meta) : encoder.add_file(meta, e.host.string());
    if (!ok) {
      error = plan.label + ": " + encoder.error();
      return false;
    }
  }
  if (!encoder.finish()) {
    error = plan.label + ": " + encoder.error();
    return false;
  }
  return true;
}

}  // namespace

std::int64_t build_time() {
  // Reproducible builds fix the time they stamp with SOURCE_DATE_EPOCH (seconds since 1970).
  if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH")) {
    // strtoll reports an overflow only through errno, which it does not clear on success, so errno
    // is set to 0 first. The whole value must be a number: "12x", an empty value and a negative
    // one all fall through to the clock.
    char* end = nullptr;
    errno = 0;
    const long long seconds = std::strtoll(fixed, &end, 10);
    if (end != fixed && *end == '\0' && errno == 0 && seconds >= 0) return seconds;
  }
  return static_cast<std::int64_t>(std::time(nullptr));
}

bool build_installer(const BuildSettings& settings, BuildSummary& summary, std::string& error) {
  summary = BuildSummary{};
  ProductDescription product;
  if (!load_product(settings.product, product, error)) return false;
  PayloadHeader header;
  if (!make_header(product, header, error)) return false;
  if (settings.require_packages && product.packages.empty()) {
    error = settings.product.string() +
            ": no [[package]]: the installer would have nothing to install; add a [[package]] "
            "table with the name and source folder of the files";
    return false;
  }

  // Slot 0 is the pages' folder and product package i goes to slot i + 1; the same numbers serve
  // as section numbers in the installer.
  std::vector<PackagePlan> plans(1 + product.packages.size());
  plans[0].label = "package 0 (" + product.pages.string() + ")";
  // Pages take single files out of package 0 by name, skipping the others, so no entry of
  // it may depend on an earlier one: package 0 is never solid.
  plans[0].solid = false;
  if (!scan_tree(product.pages, plans[0].entries, error, settings.follow_symlinks)) return false;
  bool first_page = false;
  for (const TreeEntry& e : plans[0].entries)
    first_page = first_page || (!e.directory && equal_ignoring_case(e.name, kFirstPage));
  if (!first_page) {
    error = "package 0 (" + product.pages.string() + ") has no " + kFirstPage + " at its top";
    return false;
  }
  std::string problem = tree_problem(plans[0].entries, kTempPathRoom);
  if (!problem.empty()) {
    error = plans[0].label + ": " + problem;
    return false;
  }
  for (std::size_t i = 0; i < product.packages.size(); ++i) {
    PackagePlan& plan = plans[i + 1];
    plan.label =
        "package " + std::to_string(i + 1) + " (" + product.packages[i].source.string() + ")";
    if (!scan_tree(product.packages[i].source, plan.entries, error, settings.follow_symlinks))
      return false;
    // Paths here are measured against the length of the default path, as package 0's were against
    // kTempPathRoom.
    problem = tree_problem(plan.entries, product.default_path.size());
    if (!problem.empty()) {
      error = plan.label + ": " + problem;
      return false;
    }
  }
  for (const PackagePlan& p : plans)
    for (const TreeEntry& e : p.entries)
      if (!e.link.empty())
        summary.links.push_back(p.label + ": " + e.name + " -> " + e.link.string());
  if (settings.check_pages) {
    PageCheck check = check_pages(plans[0].entries, header, settings.strict, plans[0].label);
    summary.warnings = std::move(check.warnings);
    if (!check.error.empty()) {
      error = check.error;
      return false;
    }
  }
  if (!check_stub(settings.stub, error)) return false;

  std::uint64_t total = 0;
  for (const PackagePlan& p : plans)
    for (const TreeEntry& e : p.entries) total += e.size;

  // The temporary file sits beside the output, so the final rename stays within one directory:
  // setup.exe is written as setup.exe.partial.
  const fs::path temp = settings.output.string() + ".partial";
  File out(std::fopen(temp.c_str(), "wb"));
  if (!out) {
    error = temp.string() + ": " + std::strerror(errno);
    return false;
  }
  // For failures once the temporary file exists: closes it before removing it, and returns false
  // so that callers can return its result directly.
  auto abandon = [&](const std::string& why) {
    error = why;
    out.reset();
    std::error_code ec;
    fs::remove(temp, ec);
    return false;
  };
  {
    File stub(std::fopen(settings.stub.c_str(), "rb"));
    if (!stub || !copy_stream(stub.get(), out.get()))
      return abandon("stub " + settings.stub.string() + ": cannot be copied");
  }
  if (!write_header_block(out.get(), header)) return abandon(temp.string() + ": write error");

  ProgressBar bar(total, "building", settings.quiet);
  std::mutex bar_mutex;
  std::uint64_t done = 0;
  auto advance = [&](std::uint64_t n) {
    // Encoding may call this from several threads at once; the lock keeps the sum and the bar's
    // updates in step.
    std::lock_guard lock(bar_mutex);
    done += n;
    bar.update(done);
  };
  // One creation time for every archive, so that the packages' bytes do not depend on
  // when each was encoded.
  const std::uint32_t creation_time = dos_time_from_unix(build_time());
  // One slot per package, sized up front: each encoding touches only its own, so no lock is
  // needed, and append takes an archive only after run_ordered has seen it finished.
  std::vector<File> archives(plans.size());
  std::vector<std::string> errors(plans.size());
  std::string write_error;
  // The packages' segments share one set of threads: packages are read side by side, and
  // never more than `jobs` threads encode.
  auto threads = std::make_shared<EncodeThreads>(settings.jobs);
  auto encode = [&](std::size_t i) {
    archives[i].reset(std::tmpfile());
    if (!archives[i]) {
      errors[i] = "cannot create a temporary file";
      return false;
    }
    return encode_package(plans[i], settings, threads, creation_time, archives[i].get(), advance,
                          errors[i]);
  };
  auto append = [&](std::size_t i) {
    // Taking the handle over closes the temporary file at the end of this call, which deletes it,
    // so its disk space is freed before later packages are appended.
    File archive = std::move(archives[i]);
    long size = std::ftell(archive.get());
    // The installer reads the archive size like atoi: it must fit a signed 32-bit number.
    if (size < 0 || size > INT_MAX) {
      write_error = plans[i].label + ": its archive exceeds 2 GiB, more than the installer reads";
      return false;
    }
    // The position is at the end after encoding; without going back the copy would find nothing to
    // read.
    std::rewind(archive.get());
    if (!write_section_head(out.get(), static_cast<int>(i),
                            static_cast<std::uint32_t>(plans[i].entries.size()),
                            static_cast<std::uint64_t>(size)) ||
        !copy_stream(archive.get(), out.get())) {
      write_error = temp.string() + ": write error";
      return false;
    }
    summary.files += plans[i].entries.size();
    summary.archives += static_cast<std::uint64_t>(size);
    return true;
  };
  // Only append sets write_error, and encoding errors sit in their slots, so with write_error
  // empty the packages' own messages are searched, in package order.
  if (!run_ordered(plans.size(), settings.jobs, encode, append)) {
    if (!write_error.empty()) return abandon(write_error);
    for (const std::string& e : errors)
      if (!e.empty()) return abandon(e);
    return abandon("the packages could not be encoded");
  }
  bar.finish();
  summary.packages = static_cast<int>(plans.size());
  summary.bytes = total;
  summary.output = static_cast<std::uint64_t>(std::ftell(out.get()));
  if (std::fflush(out.get()) != 0 || std::ferror(out.get()))
    return abandon(temp.string() + ": write error");
  fchmod(fileno(out.get()), 0755);
  // release hands the file over so that the result of fclose can be seen, as a last write may fail
  // only there. The handle is then empty, and abandon merely removes the file.
  if (std::fclose(out.release()) != 0) return abandon(temp.string() + ": write error");
  std::error_code ec;
  fs::rename(temp, settings.output, ec);
  if (ec) {
    fs::remove(temp, ec);
    error = settings.output.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace pmsfx::build
