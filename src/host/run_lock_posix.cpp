#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "base/error.h"
#include "host/file_identity.h"
#include "host/run_lock.h"
#include "host/system_cause.h"

namespace mosswick {
namespace {

constexpr mode_t kOthersBits = 077;

// Why the lock file may not be the board's lock: anything but a regular file of the run's own
// user that nobody else may open; empty when it may.
std::string whatIsWrongWith(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return "it is not a regular file; remove it";
  if (info.st_uid != ::geteuid()) {
    return "it belongs to user " + std::to_string(info.st_uid) + ", not to user " +
           std::to_string(::geteuid()) + " whose rights the run has; remove it";
  }
  if ((info.st_mode & kOthersBits) != 0) {
    return "users other than its owner may open it (mode " + modeText(info.st_mode) +
           "); remove it, and the next run makes it anew";
  }
  return "";
}

std::string causeOf(int error) {
  return systemCause(static_cast<unsigned long>(error));
}

// The lock file of the work folder, made when it is missing; refused unless it is a regular
// file of the run's own user that nobody else may open. What stands there is looked at before
// it is opened, since opening a device may act on it.
int openLockFile(int folder, const std::string& describedAs) {
  struct stat info;
  if (::fstatat(folder, kLockFileName, &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode)) {
    refuseTheLock(describedAs, whatIsWrongWith(info));
  }
  const int fd = ::openat(folder, kLockFileName,
                          O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int cause = errno;
    if (::fstatat(folder, kLockFileName, &info, AT_SYMLINK_NOFOLLOW) == 0) {
      const std::string wrong = whatIsWrongWith(info);
      refuseTheLock(describedAs,
                    wrong.empty() ? "it cannot be opened (" + causeOf(cause) + ")" : wrong);
    }
    refuseTheLock(describedAs,
                  cause == EACCES || cause == EPERM
                      ? "the folder may not be written, where it is made (" + causeOf(cause) + ")"
                      : causeOf(cause));
  }
  const std::string wrong =
      ::fstat(fd, &info) == 0 ? whatIsWrongWith(info) : "it cannot be looked at";
  if (!wrong.empty()) {
    ::close(fd);
    refuseTheLock(describedAs, wrong);
  }
  return fd;
}

}  // namespace

RunLock::RunLock(int folder, const std::string& describedAs, std::chrono::milliseconds wait,
                 const Waiting& waiting) {
  const int fd = openLockFile(folder, describedAs);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  bool told = false;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int cause = errno;
    if (cause != EWOULDBLOCK && cause != EINTR) {
      ::close(fd);
      refuseTheLock(describedAs, "it cannot be locked (" + causeOf(cause) + ")");
    }
    if (cause == EWOULDBLOCK && !told) {
      tellTheWait(waiting, describedAs, wait);
      told = true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      refuseTheWait(describedAs, wait);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  held_ = fd;
}

RunLock::~RunLock() {
  if (held_ >= 0) ::close(static_cast<int>(held_));
}

}  // namespace mosswick
