#pragma once

#include <string>

#include "base/number.h"
#include "scan/caller_window.h"
#include "scan/scan_state.h"
#include "support/recording_display.h"

namespace mosswick::testing {

// How a scan of a whole log ended: what the run goes on with, and what the display was told.
struct ScanOutcome {
  // False when the quick scan left the log to the plain one.
  bool settled = true;
  ScanState state;
  CallerWindow window;
  bool skipMissedTarget = false;
  Single skipCallerNumber = 0;
  RecordingDisplay display;
};

// The scan phase item by item, as the run sequence reads a log that the quick scan cannot
// settle: the first item, the resume skip, and the line scanner on every further item, with
// the log read again when the skip misses its target. Block is the size of the reads.
ScanOutcome scanPlainly(const std::string& log, size_t block, Single resumeNumber,
                        Single sysopSpeed = 9600);

// The same by the quick scan.
ScanOutcome scanQuickly(const std::string& log, size_t block, Single resumeNumber,
                        Single sysopSpeed = 9600);

// Whether two outcomes leave the run the same window, caller numbers and skip result.
bool sameEnd(const ScanOutcome& a, const ScanOutcome& b);

}  // namespace mosswick::testing
