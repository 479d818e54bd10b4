/*
 * Words the messages that the POSIX and Windows locks share: their retry loops tell of the wait
 * once, then refuse at the deadline, and other failures are refused with their cause.
 */
#include "host/run_lock.h"

#include "base/error.h"

namespace mosswick {

namespace {

std::string secondsOf(std::chrono::milliseconds wait) {
  // Rounds up, so that 1500 ms reads "2 s" and 1 ms does not read "0 s".
  return std::to_string(std::chrono::ceil<std::chrono::seconds>(wait).count()) + " s";
}

}  // namespace

void refuseTheWait(const std::string& describedAs, std::chrono::milliseconds wait) {
  raiseError(kPermissionDenied, Operation::kOpenInput,
             describedAs + ": another program has held the board's lock on this folder for " +
                 secondsOf(wait) + "; the run waits no longer, and nothing was touched");
}

// Control does not come back, so callers release what they hold first.
void refuseTheLock(const std::string& describedAs, const std::string& why) {
  refuseTheRun(kPermissionDenied, Operation::kOpenInput,
               describedAs + ": the board's lock " + kLockFileName + " cannot be taken: " + why +
                   "; no run goes on without it, and nothing was touched");
}

void tellTheWait(const RunLock::Waiting& waiting, const std::string& describedAs,
                 std::chrono::milliseconds wait) {
  // `waiting` is empty by default, and calling an empty std::function throws.
  if (!waiting) return;
  waiting(describedAs +
          ": another program holds the board's lock on this folder, another run of the board "
          "most likely; this run waits for its turn, at most " +
          secondsOf(wait));
}

}  // namespace mosswick
