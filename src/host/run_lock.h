#pragma once

#include <string>

namespace mosswick {

// An exclusive advisory lock on a host directory, held for the lifetime of the object, so
// that runs of the same board take turns instead of replacing each other's files. It makes
// no file: the directory itself is locked. Waits while another run holds it.
class RunLock {
 public:
  // Locks the directory; does nothing when the directory cannot be opened or locked (the run
  // then meets that directory's error where the run's rules route it).
  explicit RunLock(const std::string& hostDirectory);
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace mosswick
