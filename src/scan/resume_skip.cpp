#include "scan/resume_skip.h"

#include "scan/caller_header.h"
#include "scan/marked_item_reader.h"

namespace mosswick {

ResumeTarget deriveResumeTarget(Single resumeNumber) {
  return {resumeNumber != 0, toSingle(static_cast<Extended>(resumeNumber) - 10)};
}

void resumeSkip(ByteSource& log, const ResumeTarget& target, ScanState& state,
                ScanDisplay& display) {
  if (!target.skipRequested) return;
  Text scratch;
  MarkedItemReader items(log);
  for (;;) {
    const std::string_view item = items.next(scratch).text;
    display.showSkipProgress();
    if (const auto number = callerHeaderNumber(item)) state.visit.callerNumber = *number;
    if (state.visit.callerNumber == target.targetNumber) {
      display.clearActivityLine();
      return;
    }
    display.showSearchNumber(state.visit.callerNumber);
  }
}

Single nextResumeNumber(Single lastCallerNumber) {
  return toSingle(static_cast<Extended>(lastCallerNumber) + 1);
}

}  // namespace mosswick
