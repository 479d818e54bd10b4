#pragma once

#include "base/clock.h"

namespace mosswick {

// The host's local time of day.
class SystemClock : public Clock {
 public:
  ClockReading now() override;

 private:
  long cachedSecond_ = -1;
  ClockReading cached_;
};

}  // namespace mosswick
