#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace mosswick {

// How long a run waits for its turn: far longer than any run of a board takes, and short
// enough that whoever may read the work folder cannot hold root's runs back for ever.
inline constexpr std::chrono::milliseconds kRunLockWait{60000};

// An exclusive lock on the board's work folder, held for the lifetime of the object, so that
// runs of the same board take turns instead of replacing each other's files. It makes no file:
// on POSIX the opened folder itself is locked, on Windows a mutex named after its identity
// (volume and index, whatever the path's spelling or the links on it) in the global namespace,
// so that a run of the Task Scheduler's and one in a console take turns too. A run that has
// waited `wait` for it ends with error 70, the line naming the folder as `describedAs`; one
// that finds it held is told `waiting`'s line first, so that a run by hand does not seem to
// hang.
class RunLock {
 public:
  using Waiting = std::function<void(const std::string& line)>;

  // Does nothing when the folder cannot be locked at all (the run then meets that folder's
  // error where the run's rules route it).
#ifdef _WIN32
  RunLock(const std::string& hostDirectory, const std::string& describedAs,
          std::chrono::milliseconds wait, const Waiting& waiting = {});
#else
  RunLock(int folder, const std::string& describedAs, std::chrono::milliseconds wait,
          const Waiting& waiting = {});
#endif
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

 private:
  // The locked folder or the mutex; -1 for none.
  std::intptr_t held_ = -1;
};

// The refusal of a run that waited its longest for its turn.
[[noreturn]] void refuseTheWait(const std::string& describedAs, std::chrono::milliseconds wait);

// Tells `waiting`, if there is one, that the run waits for its turn.
void tellTheWait(const RunLock::Waiting& waiting, const std::string& describedAs,
                 std::chrono::milliseconds wait);

}  // namespace mosswick
