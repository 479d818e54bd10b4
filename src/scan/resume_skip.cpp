#include "scan/resume_skip.h"

#include "base/item_reader.h"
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
  MarkedItemReader items(log, MarksFor::kSkip);
  for (bool first = true;; first = false) {
    // After the first item the caller number changes at header items only, and an item that
    // leaves it unchanged shows the same progress and number again: such items are passed
    // over unread.
    if (!first) items.passItemsWithoutHash();
    if (skipItem(items.next(scratch).text, target, state, display)) return;
  }
}

void resumeSkipItemByItem(ByteSource& log, const ResumeTarget& target, ScanState& state,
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
