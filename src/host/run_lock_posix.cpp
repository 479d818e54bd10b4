#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "base/error.h"
#include "host/run_lock.h"

namespace mosswick {

RunLock::RunLock(int folder, const std::string& describedAs, std::chrono::milliseconds wait,
                 const Waiting& waiting) {
  // The folder is opened for reading, as flock needs: a handle that only passes through it
  // cannot hold a lock.
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  bool told = false;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      ::close(fd);
      return;
    }
    if (errno == EWOULDBLOCK && !told) {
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
