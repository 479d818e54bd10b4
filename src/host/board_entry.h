#pragma once

#include <chrono>
#include <optional>

#include "host/dos_path.h"
#include "host/host_file_system.h"
#include "host/run_lock.h"

namespace mosswick {

// A run's entry to its board, taken before it opens anything of the board: the rights it acts
// with and its turn. It walks once to the work folder C:\SF\WORK.
//
// On POSIX a run started as root walks it by the rules of walk_rights.h: as root while every
// name is root's alone, and from the first folder or link of another user's on as that user,
// whose identity it takes there. The board must then be that user's: a work folder of another
// user's is error 70, which names both and how to run the board as its own user. A board whose
// whole way is root's alone keeps root, and its work folder must be root's alone to write.
// Any other run walks with its own rights. A work folder that is not there is met where the
// run's rules route it (76, as for every run); one that is there gets the board's lock, waiting
// for its turn at most `wait` and telling `waiting` when it must, and the run goes on only where
// C:\SF\WORK still leads to the folder it locked (70 otherwise).
class BoardEntry {
 public:
  explicit BoardEntry(const EnvironmentLookup& environment,
                      std::chrono::milliseconds wait = kRunLockWait,
                      const RunLock::Waiting& waiting = {});

 private:
  std::optional<RunLock> turn_;
};

}  // namespace mosswick
