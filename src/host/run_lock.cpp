#include "host/run_lock.h"

#include "base/error.h"

namespace mosswick {

void refuseTheWait(const std::string& describedAs, std::chrono::milliseconds wait) {
  const auto seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
  raiseError(kPermissionDenied, Operation::kOpenInput,
             describedAs + ": another program has held the board's lock on this folder for " +
                 std::to_string(seconds) + " s; the run waits no longer, and nothing was touched");
}

}  // namespace mosswick
