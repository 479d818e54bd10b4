#include "scan/resume_skip.h"

#include "base/item_reader.h"
#include "base/numeric_value.h"

namespace mosswick {

ResumeTarget deriveResumeTarget(Single resumeNumber) {
  return {resumeNumber != 0, toSingle(static_cast<Extended>(resumeNumber) - 10)};
}

void resumeSkip(ByteSource& log, const ResumeTarget& target, ScanState& state,
                ScanDisplay& display) {
  if (!target.skipRequested) return;
  Text scratch;
  for (;;) {
    const std::string_view item = readTextItem(log, scratch);
    display.showSkipProgress();
    if (item.size() >= 8 && item[7] == '#') state.callerNumber = numericValue(item.substr(8, 7));
    if (state.callerNumber == target.targetNumber) {
      display.clearActivityLine();
      return;
    }
    display.showSearchNumber(state.callerNumber);
  }
}

Single nextResumeNumber(Single lastCallerNumber) {
  return toSingle(static_cast<Extended>(lastCallerNumber) + 1);
}

}  // namespace mosswick
