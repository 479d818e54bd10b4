#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

namespace mosswick::testing {

// Holds the lock that a run takes on its board, as another run of the board would: the lock
// file in the work folder, made as a run makes it (mode 0600) and given to the board's owner.
class BoardLock {
 public:
  explicit BoardLock(const std::filesystem::path& work, uid_t owner = ::geteuid(),
                     gid_t group = ::getegid())
      : fd_(::open((work / "MOSSWICK.LCK").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600)) {
    [[maybe_unused]] const int given = ::fchown(fd_, owner, group);
    ::flock(fd_, LOCK_EX);
  }
  ~BoardLock() { release(); }
  BoardLock(const BoardLock&) = delete;
  BoardLock& operator=(const BoardLock&) = delete;

  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

}  // namespace mosswick::testing
