#pragma once

#include "base/number.h"
#include "base/text.h"

namespace mosswick {

// The values gathered for the visit in progress.
struct ScanState {
  Single callerNumber = 0;
  Text userName;
  Text logOnTime;
  Text date;
  Single speedHundreds = 0;
  Single downloads = 0;
  Single uploads = 0;
  Single doorRuns = 0;
  Single noActivity = 0;
  Text logOffTime;
};

}  // namespace mosswick
