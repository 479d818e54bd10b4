#pragma once

#include <array>

#include "base/number.h"
#include "base/text.h"
#include "scan/scan_state.h"

namespace mosswick {

// One committed visit.
struct CallerRecord {
  Single callerNumber = 0;
  Text userName;
  Text date;
  Text logOnTime;
  Text logOffTime;
  Single speed = 0;
  Single downloads = 0;
  Single uploads = 0;
  Single doorRuns = 0;
  Single noActivity = 0;
};

// The ten most recent committed visits, oldest first.
struct CallerWindow {
  static constexpr int kSlots = 10;
  std::array<CallerRecord, kSlots> slots{};
  int count = 0;
};

// Stores the visit in progress as the newest record, dropping the oldest of a full window,
// and clears the per-visit counts of the state.
void commitVisit(CallerWindow& window, ScanState& state);

// Gives every empty text field of the ten slots its placeholder.
void fillPlaceholders(CallerWindow& window);

}  // namespace mosswick
