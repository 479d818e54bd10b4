#pragma once

#include "run/platform.h"

namespace mosswick {

// How the scan phase reads the log: the quick scan, which the program always takes, or item by
// item as the rules are written, which the tests take to hold the quick scan to it run for run.
enum class ScanRoad { kQuick, kItemByItem };

// Runs the five phases from start to end and gives the exit status: 0, or the code of an
// error that ended the run with the fatal error report.
int runProgram(Platform& platform, ScanRoad road = ScanRoad::kQuick);

}  // namespace mosswick
