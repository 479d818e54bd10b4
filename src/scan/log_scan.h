#pragma once

#include <string>
#include <vector>

#include "base/channel_table.h"
#include "base/number.h"
#include "base/text.h"
#include "scan/caller_window.h"
#include "scan/scan_display.h"
#include "scan/scan_state.h"

namespace mosswick {

// How the scan phase reads the log: the quick scan, which the program always takes, or item by
// item as the rules are written, which the tests take to hold the quick scan to it run for run.
enum class ScanRoad { kQuick, kItemByItem };

// What the scan phase leaves the run: the state and window it ended with, whether the resume
// skip met no target (the number written back is then the skip's last), and the lines for the
// sysop, in their order.
struct LogScanEnd {
  ScanState state;
  CallerWindow window;
  bool skipMissedTarget = false;
  Single skipCallerNumber = 0;
  std::vector<std::string> notices;
};

// The scan phase: opens the callers log on the channel, shows its starting date, does the
// resume skip that the resume number asks for and then scans every further item, until reading
// past the log's end or any other error ends the scan. A skip that meets no target ends as a run
// without a skip; a log cut short while it was read is read again, once, as it is now.
LogScanEnd scanLog(ChannelTable& channels, int channel, const Text& logPath, Single resumeNumber,
                   Single sysopSpeed, ScanRoad road, ScanDisplay& display);

}  // namespace mosswick
