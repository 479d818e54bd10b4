#pragma once

#include <chrono>
#include <optional>

#include "host/dos_path.h"
#include "host/host_file_system.h"
#include "host/run_lock.h"

namespace mosswick {

// A run's entry to its board, taken before it opens anything of the board: the rights it acts
// with, which names it follows, and its turn. It is decided on the work folder C:\SF\WORK as
// opened, never on a name looked up again.
//
// A run started as root (POSIX) opens the work folder and takes its owner from the open folder.
// A folder of another user's: the run takes that user's identity, as a login does (a user the
// system knows: its groups and login group; one it does not: no supplementary group, and the
// folder's group unless that is group 0, which root's rights alone would give: then it is
// refused), opens the folder again as that user and goes on only if it is the same folder.
// Every name is then followed with that user's rights, which is what makes planted names
// harmless. A folder of root's: the run keeps root only when nobody but root can change a name
// on the way (every folder from the file system's root down, through every link, is root's and
// may be written by root alone or is sticky, as /tmp) and in the work folder itself (root's
// alone to write, sticky or not); then it follows only such names, in every path it opens
// (NameTrust::kRootsNamesOnly). A work folder that cannot be opened (missing too: whether a name
// stands where a planted link leads is no answer to give), a refused folder and an identity that
// cannot be taken are error 70 with the reason, nothing touched. Any other run follows every
// name with its own rights. Then it waits for its turn at most `wait`, telling
// `waiting` when it must.
class BoardEntry {
 public:
  explicit BoardEntry(const EnvironmentLookup& environment,
                      std::chrono::milliseconds wait = kRunLockWait,
                      const RunLock::Waiting& waiting = {});

  NameTrust trust() const { return trust_; }

 private:
  NameTrust trust_ = NameTrust::kAnyName;
  std::optional<RunLock> turn_;
};

}  // namespace mosswick
