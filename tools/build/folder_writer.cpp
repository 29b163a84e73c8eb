/*
 * Puts decoded archive entries on the host disk below one root folder. For each entry a caller
 * runs begin, then write for the data, then end; current_ and file_ carry the open entry between
 * those calls, and error_ keeps the reason when one returns false. begin turns the name into a
 * path through host_path_for, looks for links along it and only then creates anything. A directory
 * entry leaves file_ null, which is how write and end tell it from a file.
 */
#include "folder_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace pmsfx::build {

namespace fs = std::filesystem;

// Splits the name at either slash and rebuilds it below root, so "docs\a.txt" becomes
// root/docs/a.txt. On false, out may hold a partial path.
bool host_path_for(const fs::path& root, const std::string& name, fs::path& out,
                   std::string& error) {
  if (name.empty()) {
    error = "an entry without a name";
    return false;
  }
  // Tested before the split, which would drop the empty part ahead of a leading slash and hide
  // that the name was absolute.
  if (name[0] == '\\' || name[0] == '/' || (name.size() >= 2 && name[1] == ':')) {
    error = "entry '" + name + "' names an absolute path";
    return false;
  }
  out = root;
  std::size_t start = 0;
  // The <= admits one last round at the end of the name: "a\" yields "a" and then an empty part,
  // which is skipped.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part == "..") {
      error = "entry '" + name + "' leaves the destination folder";
      return false;
    }
    if (!part.empty() && part != ".") out /= part;
    start = end + 1;
  }
  // Names such as "." or ".\" add no part and would stand for the root itself.
  if (out == root) {
    error = "entry '" + name + "' names no file";
    return false;
  }
  return true;
}

// The high word is the date, the low word the time, with seconds stored halved. 0x5A216000 gives
// year 45 + 1980, month 1, day 1 and 12:00:00.
long long unix_time_from_dos(std::uint32_t dos_time) {
  std::tm tm{};
  const std::uint32_t date = dos_time >> 16, time = dos_time & 0xFFFF;
  tm.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
  tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
  tm.tm_mday = static_cast<int>(date & 0x1F);
  tm.tm_hour = static_cast<int>(time >> 11);
  tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
  tm.tm_sec = static_cast<int>((time & 0x1F) * 2);
  // -1 lets mktime work out whether daylight saving time applied on that date.
  tm.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&tm));
}

// Closes a file whose entry failed between begin and end.
FolderWriter::~FolderWriter() {
  if (file_) std::fclose(file_);
}

namespace {

// The first link on the way from root (itself not looked at) to path, or empty: the output
// folder may already hold links, and an entry must not be written through one.
fs::path link_below(const fs::path& root, const fs::path& path) {
  fs::path at = root;
  for (const fs::path& part : path.lexically_relative(root)) {
    at /= part;
    std::error_code ec;
    fs::file_status status = fs::symlink_status(at, ec);
    // The first missing component ends the walk, as nothing can exist below it yet.
    if (ec || !fs::exists(status)) return {};
    if (fs::is_symlink(status)) return at;
  }
  return {};
}

}  // namespace

bool FolderWriter::begin(const WalkEntry& entry) {
  if (!host_path_for(root_, entry.name, current_, error_)) return false;
  const fs::path link = link_below(root_, current_);
  if (!link.empty()) {
    error_ = link.string() + ": a link in the output folder; entry '" + entry.name +
             "' is not written through it";
    return false;
  }
  std::error_code ec;
  if (entry.directory()) {
    fs::create_directories(current_, ec);
    if (ec) error_ = current_.string() + ": " + ec.message();
    return !ec;
  }
  fs::create_directories(current_.parent_path(), ec);
  if (ec) {
    error_ = current_.parent_path().string() + ": " + ec.message();
    return false;
  }
  // O_NOFOLLOW: a link that appears after the check is refused too.
  const int fd =
      ::open(current_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  file_ = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  // fdopen takes over the descriptor only when it succeeds, so after a failure it is closed here.
  if (fd >= 0 && !file_) ::close(fd);
  if (!file_) {
    error_ = current_.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool FolderWriter::write(const std::uint8_t* data, std::size_t n) {
  // A directory entry has no open file; data for it is dropped and counts as written.
  if (!file_) return true;
  if (std::fwrite(data, 1, n, file_) != n) {
    error_ = current_.string() + ": write error";
    return false;
  }
  return true;
}

bool FolderWriter::end(const WalkEntry& entry) {
  if (file_) {
    // Closing comes before the time stamp because fclose flushes buffered data, and that late
    // write would move the modification time. It can also report a full disk that fwrite did not
    // see.
    bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!ok) {
      error_ = current_.string() + ": write error";
      return false;
    }
    ++files_;
  }
  struct timeval times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(unix_time_from_dos(entry.time));
  times[0].tv_usec = times[1].tv_usec = 0;
  utimes(current_.c_str(), times);
  if (!entry.directory() && (entry.attributes & 0x01)) chmod(current_.c_str(), 0444);
  return true;
}

}  // namespace pmsfx::build
