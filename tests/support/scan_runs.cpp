/*
 * Runs the scan over a log on a fresh in-memory disk, so that separate runs share no state and can
 * be compared.
 */
#include "support/scan_runs.h"

#include "base/channel_table.h"
#include "support/memory_file_system.h"

namespace mosswick::testing {

ScanOutcome scanByRoad(const std::string& log, size_t readLimit, Single resumeNumber, ScanRoad road,
                       Single sysopSpeed) {
  const std::string path = "C:\\SF\\WORK\\CALLERS.LOG";
  MemoryFileSystem disk;
  disk.addDirectory("C:\\SF\\WORK");
  disk.setFile(path, log);
  disk.limitReads(readLimit);
  ChannelTable channels(disk);
  ScanOutcome outcome;
  // Assigns the base part alone; the display, filled during the call, stays untouched.
  static_cast<LogScanEnd&>(outcome) =
      scanLog(channels, 1, path, resumeNumber, sysopSpeed, road, outcome.display);
  outcome.bytesRead = disk.bytesRead();
  return outcome;
}

// Leaves out bytesRead and the display, so roads that read different amounts can agree.
bool sameEnd(const ScanOutcome& a, const ScanOutcome& b) {
  return a.skipMissedTarget == b.skipMissedTarget && a.skipCallerNumber == b.skipCallerNumber &&
         a.state == b.state && a.window == b.window && a.notices == b.notices;
}

}  // namespace mosswick::testing
