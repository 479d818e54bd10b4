#include <ctime>

#include "host/system_clock.h"

namespace mosswick {

ClockReading SystemClock::now() {
  timespec moment;
  // The coarse clock is exact to a few milliseconds, enough for hundredths, and far cheaper.
  ::clock_gettime(CLOCK_REALTIME_COARSE, &moment);
  // Breaking the time down is costly, and a busy scan reads the clock for every caller.
  if (moment.tv_sec != cachedSecond_) {
    std::tm local;
    const time_t seconds = moment.tv_sec;
    ::localtime_r(&seconds, &local);
    cached_ = {local.tm_hour, local.tm_min, local.tm_sec, 0};
    cachedSecond_ = moment.tv_sec;
  }
  ClockReading reading = cached_;
  reading.hundredths = static_cast<int>(moment.tv_nsec / 10000000);
  return reading;
}

}  // namespace mosswick
