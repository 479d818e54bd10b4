#include "scan/caller_window.h"

namespace mosswick {

void commitVisit(CallerWindow& window, ScanState& state) {
  // The speed is worked out before the window is touched, so that an overflow there leaves
  // every slot as it was.
  state.visit.speed = toSingle(static_cast<Extended>(state.speedHundreds) * 100);
  window.newestSlot() = state.visit;
  state.visit.downloads = 0;
  state.visit.uploads = 0;
  state.visit.doorRuns = 0;
  state.visit.noActivity = 0;
}

namespace {

template <class Field>
void fillIfEmpty(Field& field, const char* placeholder) {
  if (field.empty()) field = placeholder;
}

}  // namespace

void fillPlaceholders(CallerWindow& window) {
  for (int k = 0; k < CallerWindow::kSlots; ++k) {
    CallerRecord& record = window.slot(k);
    fillIfEmpty(record.userName, "No Record");
    fillIfEmpty(record.date, "00-00-00");
    fillIfEmpty(record.logOnTime, "00:00:00");
    fillIfEmpty(record.logOffTime, "00:00:00");
  }
}

}  // namespace mosswick
