#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace mosswick {

// How long a run waits for its turn: far longer than any run of a board takes, and short
// enough that whoever may read the work folder cannot hold root's runs back for ever.
inline constexpr std::chrono::milliseconds kRunLockWait{60000};

// The file in the work folder that the board's lock is taken on.
inline constexpr const char* kLockFileName = "MOSSWICK.LCK";

// An exclusive lock on the board, held for the lifetime of the object, so that runs of the same
// board take turns instead of replacing each other's files. It is taken on the file
// kLockFileName in the work folder, made by the run with the rights it acts with and opened by
// nobody else: on POSIX a file of mode 0600 locked with flock, on Windows a file whose access
// list lets in only its owner and the system's account, held open without sharing, so that a
// run of the Task Scheduler's and one in a console take turns too. No other user can open it,
// so none can hold the board's runs back. A run that has waited `wait` for it ends with error
// 70, the line naming the folder as `describedAs`; one that finds it held is told `waiting`'s
// line first, so that a run by hand does not seem to hang. A lock that cannot be taken for any
// other reason (a folder that may not be written, a lock file of another user's or that others
// may open, anything but a regular file there) refuses the run with error 70: no run goes on
// without its turn. Only a work folder that is not there takes no lock (on Windows the lock
// does nothing then; on POSIX the board entry makes none): the run meets it where its rules
// route it.
class RunLock {
 public:
  using Waiting = std::function<void(const std::string& line)>;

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

// The refusal of a run whose lock cannot be taken, and why.
[[noreturn]] void refuseTheLock(const std::string& describedAs, const std::string& why);

// Tells `waiting`, if there is one, that the run waits for its turn.
void tellTheWait(const RunLock::Waiting& waiting, const std::string& describedAs,
                 std::chrono::milliseconds wait);

}  // namespace mosswick
