/*
 * Reads the local time from Windows, cutting milliseconds to hundredths: 987 gives 98.
 */
#include <windows.h>

#include "host/system_clock.h"

namespace mosswick {

ClockReading SystemClock::now() {
  SYSTEMTIME local;
  ::GetLocalTime(&local);
  return {local.wHour, local.wMinute, local.wSecond, local.wMilliseconds / 10};
}

}  // namespace mosswick
