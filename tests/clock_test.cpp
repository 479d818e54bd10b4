/*
 * Checks that the time of day is rounded to whole seconds and written as text, using a clock with
 * a fixed reading.
 */
#include "base/clock.h"

#include <gtest/gtest.h>

#include "support/fixed_clock.h"

namespace mosswick {
namespace {

TEST(TimeOfDay, RoundsTheSecondsFromTheHundredthsWithoutWrappingTheHours) {
  struct Case {
    ClockReading reading;
    const char* text;
  };
  // Hundredths of 49 round down and 50 up. The carry runs through minutes and hours, but
  // 23:59:59.60 becomes 24:00:00, not 00:00:00.
  const Case cases[] = {
      {{21, 14, 7, 0}, "21:14:07"},  {{21, 14, 7, 49}, "21:14:07"},  {{21, 14, 7, 50}, "21:14:08"},
      {{9, 59, 59, 50}, "10:00:00"}, {{23, 59, 59, 60}, "24:00:00"}, {{0, 0, 0, 0}, "00:00:00"},
  };
  for (const auto& c : cases) {
    testing::FixedClock clock(c.reading);
    EXPECT_EQ(timeOfDay(clock), c.text);
  }
}

}  // namespace
}  // namespace mosswick
