/*
 * Thin wrappers over the host's file calls, with a fault hook in front of them. Each function
 * except host_get_xattr first passes its operation and path to fails; a nonzero answer from the
 * hook becomes errno and the function returns -1 without making the system call. Otherwise the
 * system call decides the result. Opening, reading and writing are repeated when a signal
 * interrupts them. The hook is shared by all threads and is swapped under hook_mutex.
 */
#include "platform/cp/host_fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>

#include "platform/cp/cp.h"

namespace pmsfx {
namespace {

using Hook = std::function<int(HostOp, const std::string&)>;

std::mutex hook_mutex;
std::shared_ptr<const Hook> hook;

// 0 to go on, else the errno value the hook chose.
int injected_fault(HostOp op, const std::string& path) {
  std::shared_ptr<const Hook> h;
  {
    std::lock_guard lock(hook_mutex);
    // The copy keeps the hook alive while it runs after the lock is released, so another thread
    // may replace it meanwhile, and the hook itself may call cp_set_fault_hook without deadlock.
    h = hook;
  }
  return h ? (*h)(op, path) : 0;
}

}  // namespace

void cp_set_fault_hook(std::function<int(HostOp op, const std::string& host_path)> h) {
  std::lock_guard lock(hook_mutex);
  // An empty function is stored as a null pointer, which injected_fault takes as no fault; calling
  // an empty std::function would throw.
  hook = h ? std::make_shared<const Hook>(std::move(h)) : nullptr;
}

namespace cp {
namespace {

// Runs the hook for op; on an injected fault sets errno and returns true.
bool fails(HostOp op, const std::string& path) {
  if (int e = injected_fault(op, path)) {
    errno = e;
    return true;
  }
  return false;
}

}  // namespace

int host_open(const std::string& path, int flags, mode_t mode) {
  // Creation is tested first, so O_WRONLY | O_CREAT counts as create, while plain O_RDWR counts as
  // write.
  HostOp op = (flags & (O_CREAT | O_TRUNC))     ? HostOp::create
              : (flags & O_ACCMODE) != O_RDONLY ? HostOp::write
                                                : HostOp::open_read;
  if (fails(op, path)) return -1;
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

ssize_t host_read(int fd, const std::string& path, void* buf, size_t n) {
  if (fails(HostOp::read, path)) return -1;
  ssize_t got;
  do {
    got = ::read(fd, buf, n);
  } while (got < 0 && errno == EINTR);
  return got;
}

ssize_t host_write(int fd, const std::string& path, const void* buf, size_t n) {
  if (fails(HostOp::write, path)) return -1;
  const char* p = static_cast<const char*>(buf);
  size_t done = 0;
  // The hook was asked once for the whole buffer, however many writes it takes. With n = 10 and a
  // first write of 4 bytes, the next starts at p + 4 with 6 left; if that one fails, the result is
  // 4, so a caller must compare the result with n to notice.
  while (done < n) {
    ssize_t put = ::write(fd, p + done, n - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<ssize_t>(done) : -1;
    }
    done += static_cast<size_t>(put);
  }
  return static_cast<ssize_t>(done);
}

int host_mkdir(const std::string& path, mode_t mode) {
  if (fails(HostOp::mkdir, path)) return -1;
  return ::mkdir(path.c_str(), mode);
}

int host_rename(const std::string& from, const std::string& to) {
  if (fails(HostOp::rename, from)) return -1;
  return ::rename(from.c_str(), to.c_str());
}

int host_unlink(const std::string& path) {
  if (fails(HostOp::remove, path)) return -1;
  return ::unlink(path.c_str());
}

int host_rmdir(const std::string& path) {
  if (fails(HostOp::remove, path)) return -1;
  return ::rmdir(path.c_str());
}

int host_set_times(const std::string& path, const struct timespec times[2]) {
  if (fails(HostOp::set_info, path)) return -1;
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

int host_chmod(const std::string& path, mode_t mode) {
  if (fails(HostOp::set_info, path)) return -1;
  return ::chmod(path.c_str(), mode);
}

int host_set_xattr(const std::string& path, const char* name, const std::string& value) {
  if (fails(HostOp::set_info, path)) return -1;
  return ::lsetxattr(path.c_str(), name, value.data(), value.size(), 0);
}

bool host_get_xattr(const std::string& path, const char* name, std::string& value) {
  // Short values need one system call; a longer one fails with ERANGE and goes on to the loop.
  char buf[64];
  ssize_t n = ::lgetxattr(path.c_str(), name, buf, sizeof buf);
  if (n >= 0) {
    value.assign(buf, static_cast<size_t>(n));
    return true;
  }
  // A longer value (an OS/2 extended attribute): ask for its size, then read it whole.
  while (errno == ERANGE) {
    n = ::lgetxattr(path.c_str(), name, nullptr, 0);
    if (n < 0) return false;
    value.resize(static_cast<size_t>(n));
    // The value may change after its size was asked: if it grew, ERANGE sends the loop round
    // again; if it shrank, say from 100 bytes to 80, the resize below cuts the string to 80.
    n = ::lgetxattr(path.c_str(), name, value.data(), value.size());
    if (n >= 0) {
      value.resize(static_cast<size_t>(n));
      return true;
    }
  }
  return false;
}

int host_remove_xattr(const std::string& path, const char* name) {
  if (fails(HostOp::set_info, path)) return -1;
  return ::lremovexattr(path.c_str(), name);
}

int host_fset_times(int fd, const std::string& path, const struct timespec times[2]) {
  if (fails(HostOp::set_info, path)) return -1;
  return ::futimens(fd, times);
}

int host_fset_xattr(int fd, const std::string& path, const char* name, const std::string& value) {
  if (fails(HostOp::set_info, path)) return -1;
  return ::fsetxattr(fd, name, value.data(), value.size(), 0);
}

}  // namespace cp
}  // namespace pmsfx
