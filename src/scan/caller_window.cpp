#include "scan/caller_window.h"

#include <algorithm>

namespace mosswick {

void commitVisit(CallerWindow& window, ScanState& state) {
  if (window.count == CallerWindow::kSlots) {
    std::rotate(window.slots.begin(), window.slots.begin() + 1, window.slots.end());
    window.count = CallerWindow::kSlots - 1;
  }
  CallerRecord& record = window.slots[static_cast<size_t>(window.count++)];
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
  for (CallerRecord& record : window.slots) {
    fillIfEmpty(record.userName, "No Record");
    fillIfEmpty(record.date, "00-00-00");
    fillIfEmpty(record.logOnTime, "00:00:00");
    fillIfEmpty(record.logOffTime, "00:00:00");
  }
}

}  // namespace mosswick
