#pragma once

#include "base/clock.h"

namespace mosswick::testing {

// A clock that shows the time it is set to.
class FixedClock : public Clock {
 public:
  explicit FixedClock(ClockReading reading = {21, 14, 7, 0}) : reading_(reading) {}
  void set(ClockReading reading) { reading_ = reading; }
  ClockReading now() override { return reading_; }

 private:
  ClockReading reading_;
};

}  // namespace mosswick::testing
