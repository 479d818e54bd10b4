#pragma once

#include <cstdint>
#include <string>

namespace mosswick {

// An exclusive lock on a host directory, held for the lifetime of the object, so that runs of
// the same board take turns instead of replacing each other's files. It makes no file: on
// POSIX the directory itself is locked, on Windows a mutex named after its identity (volume and
// index, whatever the path's spelling or the links on it) is held. Waits while another run
// holds it.
class RunLock {
 public:
  // Locks the directory; does nothing when the directory cannot be opened or locked (the run
  // then meets that directory's error where the run's rules route it).
  explicit RunLock(const std::string& hostDirectory);
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

 private:
  // The open directory or the mutex; -1 for none.
  std::intptr_t held_ = -1;
};

}  // namespace mosswick
