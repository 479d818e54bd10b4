#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/screen.h"
#include "run/run_sequence.h"

namespace mosswick::testing {

// A board with the default settings but for the speed and resume lines, as their texts.
struct Board {
  std::string resume = "0";
  std::string speed = "9600";
  std::string log;
  // The most bytes a read of a file gives.
  size_t readLimit = static_cast<size_t>(-1);
};

// Everything a run leaves that the sysop, the host or a caller can see.
struct RunRecord {
  int status = 0;
  std::string output;
  std::string notices;
  std::map<std::string, std::string> files;
  // The screen at every paint. The painter never asks for a frame of its own, so these are
  // the paints that every run makes at the same points.
  std::vector<Screen> paints;
};

// Runs the program once on the board in memory, reading the log by the road given.
RunRecord runBoard(const Board& board, ScanRoad road);

// The first way in which two records differ, in words; empty when they do not.
std::string firstDifference(const RunRecord& expected, const RunRecord& actual);

}  // namespace mosswick::testing
