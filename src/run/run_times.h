#pragma once

#include <string_view>

#include "base/text.h"

namespace mosswick {

// The times of day at which the run started and finished its work.
struct RunTimes {
  Text startTime;
  Text endTime;
};

// The two characters after "00:00:" of the report: the seconds between the two times from
// their minutes and seconds; a run across a change of hour counts on, and "**" from 100 on.
Text totalSecondsField(std::string_view startTime, std::string_view endTime);

}  // namespace mosswick
