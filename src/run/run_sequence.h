#pragma once

#include "run/platform.h"
#include "scan/log_scan.h"

namespace mosswick {

// Runs the five phases from start to end and gives the exit status: 0, or the code of an
// error that ended the run with the fatal error report.
int runProgram(Platform& platform, ScanRoad road = ScanRoad::kQuick);

}  // namespace mosswick
