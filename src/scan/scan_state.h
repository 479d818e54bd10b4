#pragma once

#include "base/number.h"
#include "scan/caller_record.h"

namespace mosswick {

// The values gathered for the visit in progress: the record that its log-off line commits, and
// the speed as the name line gives it, in hundreds, which the commit turns into the record's.
struct ScanState {
  CallerRecord visit;
  Single speedHundreds = 0;

  bool operator==(const ScanState&) const = default;
};

}  // namespace mosswick
