/*
 * Turns a clock reading into eight characters of text. timeOfDay() takes one reading, rounds it,
 * and only then formats it, because timeText() ignores the hundredths and expects minutes and
 * seconds below 60.
 */
#include "base/clock.h"

namespace mosswick {

ClockReading roundedToSeconds(ClockReading reading) {
  if (reading.hundredths >= 50) ++reading.seconds;
  reading.hundredths = 0;
  // Rounding adds at most one second, so a single subtraction is enough: 10:59:59.50 becomes
  // 10:59:60, then 10:60:00, then 11:00:00.
  if (reading.seconds >= 60) {
    reading.seconds -= 60;
    ++reading.minutes;
  }
  if (reading.minutes >= 60) {
    reading.minutes -= 60;
    ++reading.hours;
  }
  return reading;
}

Text timeText(const ClockReading& rounded) {
  const char text[8] = {static_cast<char>('0' + rounded.hours / 10 % 10),
                        static_cast<char>('0' + rounded.hours % 10),
                        ':',
                        static_cast<char>('0' + rounded.minutes / 10),
                        static_cast<char>('0' + rounded.minutes % 10),
                        ':',
                        static_cast<char>('0' + rounded.seconds / 10),
                        static_cast<char>('0' + rounded.seconds % 10)};
  // The array has no terminating zero, so its length is passed along.
  return Text(text, sizeof text);
}

Text timeOfDay(Clock& clock) {
  return timeText(roundedToSeconds(clock.now()));
}

}  // namespace mosswick
