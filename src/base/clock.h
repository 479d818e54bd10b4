#pragma once

#include "base/text.h"

namespace mosswick {

// A reading of the operating system's time of day.
struct ClockReading {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

// The time of day, behind an interface so that tests can set it.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual ClockReading now() = 0;
};

// The reading with its seconds rounded from the hundredths, the carry passing into the
// minutes and hours; the hours do not wrap. Hundredths are 0 in the result.
ClockReading roundedToSeconds(ClockReading reading);

// A rounded reading as "hh:mm:ss".
Text timeText(const ClockReading& rounded);

// The time of day as "hh:mm:ss", the seconds rounded from the hundredths; the hours do not
// wrap, so 23:59:59.50 gives "24:00:00".
Text timeOfDay(Clock& clock);

}  // namespace mosswick
