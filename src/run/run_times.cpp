/*
 * Turns two times of day into a two-character field of elapsed seconds, using only their minutes
 * and seconds.
 */
#include "run/run_times.h"

#include "base/numeric_value.h"

namespace mosswick {
namespace {

Extended secondsOfHour(std::string_view time) {
  const Extended minutes = numericValue(substring(time, 4, 2));
  const Extended seconds = numericValue(substring(time, 7, 2));
  return minutes * 60 + seconds;
}

}  // namespace

Text totalSecondsField(std::string_view startTime, std::string_view endTime) {
  Extended elapsed = secondsOfHour(endTime) - secondsOfHour(startTime);
  // From 10:59:50 to 11:00:05 gives 5 - 3590 = -3585, and the added hour makes it 15.
  if (elapsed < 0) elapsed += 3600;
  if (elapsed > 99) return "**";
  const int seconds = static_cast<int>(elapsed);
  return Text{static_cast<char>('0' + seconds / 10), static_cast<char>('0' + seconds % 10)};
}

}  // namespace mosswick
