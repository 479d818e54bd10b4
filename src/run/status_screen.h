#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/clock.h"
#include "base/screen.h"
#include "scan/scan_display.h"

namespace mosswick {

// The version text shown on the status screen.
inline constexpr std::string_view kVersionText = "1.12d";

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
  void showCallerNumber(Single callerNumber) override;
  void showLastDate(std::string_view date) override;
  // The four lines of start, end and total time from row 15 on.
  void showTimingReport(std::string_view startTime, std::string_view endTime,
                        std::string_view totalField);

 private:
  void showClockLine();
  void lineAt(int row, int column, std::string_view text);
  // As lineAt, but when the row still shows what the same write left there, only the cursor
  // moves, to where the write would leave it; the status lines are rewritten for every item.
  void lineAtUnlessShown(int row, int column, std::string_view text);
  bool rowStillShows(int row, std::string_view key) const;
  void remember(int row, std::string_view key);

  // What the last write through remember() left in a row, and the row's change count then.
  struct RowMemo {
    std::uint64_t changes = ~std::uint64_t{0};
    Text key;
  };

  Screen& screen_;
  Clock& clock_;
  std::array<RowMemo, Screen::kRows> memos_;
};

}  // namespace mosswick
