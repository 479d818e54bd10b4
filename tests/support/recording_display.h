/*
 * Turns the display calls of a scan into strings, kept in the order they came, so that a test can
 * compare them with a plain list.
 */
#pragma once

#include <string>
#include <vector>

#include "base/number_text.h"
#include "scan/scan_display.h"

namespace mosswick::testing {

// Notes every report of the scanner and the skip as a line of text.
class RecordingDisplay : public ScanDisplay {
 public:
  void showStartInfo(std::string_view date) override { note("start " + std::string(date)); }
  void showCallerNumber(Single n) override { note("caller" + numberText(n)); }
  void showLastDate(std::string_view date) override { note("date " + std::string(date)); }
  // Only counted, so the lines in calls stay the same however often progress is shown.
  void showSkipProgress() override { ++skipProgress; }
  void showSearchNumber(Single n) override { note("search" + numberText(n)); }
  void clearActivityLine() override { note("clear"); }
  void startAgain() override { note("start again"); }

  std::vector<std::string> calls;
  int skipProgress = 0;

 private:
  void note(std::string call) { calls.push_back(std::move(call)); }
};

}  // namespace mosswick::testing
