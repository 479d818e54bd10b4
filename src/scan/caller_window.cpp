#include "scan/caller_window.h"

namespace mosswick {

void commitVisit(CallerWindow& window, ScanState& state) {
  CallerRecord& record = window.newestSlot();
  record.callerNumber = state.callerNumber;
  record.userName = state.userName;
  record.date = state.date;
  record.logOnTime = state.logOnTime;
  record.logOffTime = state.logOffTime;
  record.speed = toSingle(static_cast<Extended>(state.speedHundreds) * 100);
  record.downloads = state.downloads;
  record.uploads = state.uploads;
  record.doorRuns = state.doorRuns;
  record.noActivity = state.noActivity;
  state.downloads = 0;
  state.uploads = 0;
  state.doorRuns = 0;
  state.noActivity = 0;
}

namespace {

void fillIfEmpty(Text& field, const char* placeholder) {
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
