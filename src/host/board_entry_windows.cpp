#include "config/config_file.h"
#include "host/board_entry.h"

namespace mosswick {

// A Windows program acts with the rights of the account that started it, which owns no board:
// it follows every name, and takes its turn at the folder the work folder's path names.
BoardEntry::BoardEntry(const EnvironmentLookup& environment, std::chrono::milliseconds wait,
                       const RunLock::Waiting& waiting) {
  std::string work;
  try {
    work = hostPath(kConfigDirectory, environment, Operation::kOpenInput);
  } catch (const NumberedError&) {
    // The run meets the folder's error where its rules route it.
    return;
  }
  turn_.emplace(work, std::string(kConfigDirectory) + " (" + work + ")", wait, waiting);
}

}  // namespace mosswick
