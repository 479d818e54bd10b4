/*
 * Checks the real clock's text by length and colon places, since its value keeps changing.
 */
#include "host/system_clock.h"

#include <gtest/gtest.h>

namespace mosswick {
namespace {

TEST(TimeOfDay, TheSystemClockGivesEightCharacters) {
  SystemClock clock;
  const Text text = timeOfDay(clock);
  ASSERT_EQ(text.size(), 8u);
  EXPECT_EQ(text[2], ':');
  EXPECT_EQ(text[5], ':');
}

}  // namespace
}  // namespace mosswick
