/*
 * Turns a resume number into a target and reads the log up to that header, carrying the last
 * header's number in the scan state from item to item.
 */
#include "scan/resume_skip.h"

#include "base/item_reader.h"
#include "scan/caller_header.h"

namespace mosswick {

ResumeTarget deriveResumeTarget(Single resumeNumber) {
  // After last caller 509 the next resume number is 510, which gives target 500.
  return {resumeNumber != 0, toSingle(static_cast<Extended>(resumeNumber) - 10)};
}

void resumeSkip(ByteSource& log, const ResumeTarget& target, ScanState& state,
                ScanDisplay& display) {
  if (!target.skipRequested) return;
  Text scratch;
  while (!skipItem(readTextItem(log, scratch), target, state, display)) {
  }
}

bool skipItem(std::string_view item, const ResumeTarget& target, ScanState& state,
              ScanDisplay& display) {
  display.showSkipProgress();
  if (const auto number = callerHeaderNumber(item)) state.visit.callerNumber = *number;
  // Items without a header are tested too, on the number carried over, so a state that already
  // holds the target's number ends the skip at its first item.
  if (state.visit.callerNumber == target.targetNumber) {
    display.clearActivityLine();
    return true;
  }
  display.showSearchNumber(state.visit.callerNumber);
  return false;
}

Single nextResumeNumber(Single lastCallerNumber) {
  return toSingle(static_cast<Extended>(lastCallerNumber) + 1);
}

}  // namespace mosswick
