#pragma once

#include "base/number.h"
#include "base/text.h"

namespace mosswick {

// One committed visit.
struct CallerRecord {
  Single callerNumber = 0;
  Text userName;
  Text date;
  Text logOnTime;
  Text logOffTime;
  Single speed = 0;
  Single downloads = 0;
  Single uploads = 0;
  Single doorRuns = 0;
  Single noActivity = 0;
};

}  // namespace mosswick
