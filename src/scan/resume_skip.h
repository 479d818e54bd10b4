#pragma once

#include <string_view>

#include "base/byte_source.h"
#include "base/number.h"
#include "scan/scan_display.h"
#include "scan/scan_state.h"

namespace mosswick {

// What the resume number read from the configuration asks of the skip.
struct ResumeTarget {
  bool skipRequested = false;
  Single targetNumber = 0;
};

// Any resume number but 0 asks for a skip to the caller ten numbers below it.
ResumeTarget deriveResumeTarget(Single resumeNumber);

// Reads items, testing each for a caller header, until the header of the target; the next item
// read is then the first after it. At the end of the log the read's kInputPastEndOfFile goes up.
void resumeSkip(ByteSource& log, const ResumeTarget& target, ScanState& state,
                ScanDisplay& display);

// One item of the skip: shows the progress, takes a caller header's number, and gives whether
// the target is reached, else shows the number.
bool skipItem(std::string_view item, const ResumeTarget& target, ScanState& state,
              ScanDisplay& display);

// The resume number the next run starts from.
Single nextResumeNumber(Single lastCallerNumber);

}  // namespace mosswick
