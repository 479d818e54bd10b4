/*
 * Checks totalSecondsField, which turns two clock times into the seconds between them as a field
 * of two characters.
 */
#include "run/run_times.h"

#include <gtest/gtest.h>

namespace mosswick {
namespace {

TEST(RunTimes, TheTotalCountsMinutesAndSecondsOfBothTimes) {
  struct Case {
    const char* start;
    const char* end;
    const char* field;
  };
  // From 21:59:50 to 22:00:10 gives 20 across the hour; 100 seconds do not fit two digits and give
  // "**".
  const Case cases[] = {
      {"21:14:07", "21:14:26", "19"}, {"21:14:07", "21:14:07", "00"},
      {"21:14:50", "21:14:59", "09"}, {"21:14:50", "21:15:40", "50"},
      {"21:14:07", "21:15:22", "75"}, {"21:59:50", "22:00:10", "20"},
      {"21:10:00", "21:11:40", "**"}, {"23:59:59", "24:00:00", "01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(totalSecondsField(c.start, c.end), c.field) << c.start << " " << c.end;
  }
}

}  // namespace
}  // namespace mosswick
