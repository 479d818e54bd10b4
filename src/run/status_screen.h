#pragma once

#include <string_view>

#include "base/clock.h"
#include "base/screen.h"
#include "scan/scan_display.h"

namespace mosswick {

// The version text shown on the status screen and by --version; CMake sets it.
inline constexpr std::string_view kVersionText = MOSSWICK_VERSION_TEXT;

// The operator's status screen and timing report, drawn on the text screen.
class StatusScreen : public ScanDisplay {
 public:
  StatusScreen(Screen& screen, Clock& clock) : screen_(screen), clock_(clock) {}

  // Writes text centred in the frame's inner area of the row, and ends the line.
  void printCentred(int row, std::string_view text);
  // The yellow-on-blue frame with title block, dividers and version line.
  void drawStatusScreen();
  void showStartInfo(std::string_view startingDate) override;
  void showSkipProgress() override;
  void showSearchNumber(Single callerNumber) override;
  void clearActivityLine() override;
  void startAgain() override;
  void showCallerNumber(Single callerNumber) override;
  void showLastDate(std::string_view date) override;
  // The four lines of start, end and total time from row 15 on.
  void showTimingReport(std::string_view startTime, std::string_view endTime,
                        std::string_view totalField);

 private:
  void showClockLine();
  void lineAt(int row, int column, std::string_view text);

  Screen& screen_;
  Clock& clock_;
};

}  // namespace mosswick
