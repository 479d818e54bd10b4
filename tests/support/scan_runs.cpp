#include "support/scan_runs.h"

#include "base/error.h"
#include "base/item_reader.h"
#include "scan/line_scanner.h"
#include "scan/quick_scan.h"
#include "scan/resume_skip.h"
#include "support/string_source.h"

namespace mosswick::testing {
namespace {

ScanState startingState(Single resumeNumber) {
  ScanState state;
  state.visit.callerNumber = resumeNumber;
  return state;
}

}  // namespace

ScanOutcome scanPlainly(const std::string& log, size_t block, Single resumeNumber,
                        Single sysopSpeed) {
  ScanOutcome outcome;
  outcome.state = startingState(resumeNumber);
  const ResumeTarget target = deriveResumeTarget(resumeNumber);
  StringSource source(log, block);
  StringSource again(log, block);
  ByteSource* items = &source;
  try {
    startInfo(readTextItem(source), outcome.display);
    try {
      resumeSkip(source, target, outcome.state, outcome.display);
    } catch (const NumberedError& error) {
      if (error.code() != kInputPastEndOfFile) throw;
      outcome.skipMissedTarget = true;
      outcome.skipCallerNumber = outcome.state.visit.callerNumber;
      outcome.state = ScanState{};
      outcome.display.clearActivityLine();
      items = &again;
      readTextItem(again);
    }
    LineScanner scanner(outcome.state, outcome.window, sysopSpeed, outcome.display);
    for (;;) scanner.scanLine(readTextItem(*items));
  } catch (const NumberedError&) {
    // The scan ends at the log's end or at any other error, as the run's does.
  }
  return outcome;
}

ScanOutcome scanQuickly(const std::string& log, size_t block, Single resumeNumber,
                        Single sysopSpeed) {
  ScanOutcome outcome;
  outcome.state = startingState(resumeNumber);
  StringSource source(log, block);
  StringSource again(log, block);
  try {
    startInfo(readTextItem(source), outcome.display);
  } catch (const NumberedError&) {
    return outcome;
  }
  QuickScanResult result = quickScan(source, deriveResumeTarget(resumeNumber), sysopSpeed,
                                     outcome.state, outcome.window, outcome.display);
  if (result.skipMissedTarget) {
    outcome.skipMissedTarget = true;
    outcome.skipCallerNumber = result.skipCallerNumber;
  }
  if (result.skipMissedTarget && !result.settled) {
    outcome.state = ScanState{};
    outcome.display.clearActivityLine();
    readTextItem(again);
    result = quickScan(again, ResumeTarget{}, sysopSpeed, outcome.state, outcome.window,
                       outcome.display);
  }
  outcome.settled = result.settled;
  return outcome;
}

bool sameEnd(const ScanOutcome& a, const ScanOutcome& b) {
  if (a.skipMissedTarget != b.skipMissedTarget || a.skipCallerNumber != b.skipCallerNumber ||
      !(a.state == b.state) || a.window.count() != b.window.count()) {
    return false;
  }
  for (int k = 0; k < a.window.count(); ++k) {
    if (!(a.window.slot(k) == b.window.slot(k))) return false;
  }
  return true;
}

}  // namespace mosswick::testing
