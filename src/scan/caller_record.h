#pragma once

#include "base/number.h"
#include "base/short_text.h"

namespace mosswick {

// The widest user name, and the width of the times and the date, that a name line gives.
inline constexpr int kUserNameWidth = 17;
inline constexpr int kTimeWidth = 8;

// One committed visit.
struct CallerRecord {
  Single callerNumber = 0;
  ShortText<kUserNameWidth> userName;
  ShortText<kTimeWidth> date;
  ShortText<kTimeWidth> logOnTime;
  ShortText<kTimeWidth> logOffTime;
  Single speed = 0;
  Single downloads = 0;
  Single uploads = 0;
  Single doorRuns = 0;
  Single noActivity = 0;

  bool operator==(const CallerRecord&) const = default;
};

}  // namespace mosswick
