#pragma once

#include <array>
#include <cstdint>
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
  void showCallerNumber(Single callerNumber) override;
  void showLastDate(std::string_view date) override;
  // The four lines of start, end and total time from row 15 on.
  void showTimingReport(std::string_view startTime, std::string_view endTime,
                        std::string_view totalField);

 private:
  void showClockLine(const ClockReading& rounded);
  void lineAt(int row, int column, std::string_view text);
  // As lineAt, but when the row still shows what the last such write left there, only the
  // cells that differ are written and the cursor goes where the whole write would leave it:
  // the resume skip and the scanner rewrite the status lines for every item, and a busy log
  // has millions of them.
  void lineAtUnlessShown(int row, int column, std::string_view text);

  // What the last write through lineAtUnlessShown() left in a row, and the row's change count.
  struct RowMemo {
    std::uint64_t changes = ~std::uint64_t{0};
    int column = 0;
    std::uint8_t attribute = 0;
    size_t length = 0;
    std::array<char, Screen::kColumns> text{};
  };
  // The number that showSearchNumber() last wrote, and the change count of its row then.
  struct SearchMemo {
    std::uint64_t changes = ~std::uint64_t{0};
    Single number = 0;
    std::uint8_t attribute = 0;
  };

  Screen& screen_;
  Clock& clock_;
  // The clock box as showSkipProgress() last drew it: the change counts of rows 21 to 23 then,
  // and the time shown.
  struct ClockBoxMemo {
    std::array<std::uint64_t, 3> changes{~std::uint64_t{0}, 0, 0};
    int secondOfDay = -1;
    std::uint8_t attribute = 0;
  };

  std::array<RowMemo, Screen::kRows> memos_;
  SearchMemo searchMemo_;
  ClockBoxMemo clockBoxMemo_;
  Text activityText_;
  int clockLineSecond_ = -1;
};

}  // namespace mosswick
