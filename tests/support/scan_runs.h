#pragma once

#include <string>
#include <vector>

#include "base/number.h"
#include "scan/caller_window.h"
#include "scan/log_scan.h"
#include "scan/scan_state.h"
#include "support/recording_display.h"

namespace mosswick::testing {

// How the scan phase ended on a log: what the run goes on with, what the display was told, and
// the bytes read of the log.
struct ScanOutcome : LogScanEnd {
  RecordingDisplay display;
  size_t bytesRead = 0;
};

// The scan phase of a run over the log in memory, by the road given, with reads of at most
// `readLimit` bytes.
ScanOutcome scanByRoad(const std::string& log, size_t readLimit, Single resumeNumber, ScanRoad road,
                       Single sysopSpeed = 9600);

// The same item by item, and by the quick scan.
inline ScanOutcome scanPlainly(const std::string& log, size_t readLimit, Single resumeNumber,
                               Single sysopSpeed = 9600) {
  return scanByRoad(log, readLimit, resumeNumber, ScanRoad::kItemByItem, sysopSpeed);
}
inline ScanOutcome scanQuickly(const std::string& log, size_t readLimit, Single resumeNumber,
                               Single sysopSpeed = 9600) {
  return scanByRoad(log, readLimit, resumeNumber, ScanRoad::kQuick, sysopSpeed);
}

// Whether two outcomes leave the run the same window, caller numbers, skip result and notices.
bool sameEnd(const ScanOutcome& a, const ScanOutcome& b);

}  // namespace mosswick::testing
