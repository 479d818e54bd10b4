#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "host/run_lock.h"

namespace mosswick {

RunLock::RunLock(const std::string& hostDirectory) {
  const int fd = ::open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    ::close(fd);
    return;
  }
  held_ = fd;
}

RunLock::~RunLock() {
  if (held_ >= 0) ::close(static_cast<int>(held_));
}

}  // namespace mosswick
