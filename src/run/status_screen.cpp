#include "run/status_screen.h"

#include "base/number_text.h"
#include "bulletin/credit_line.h"

namespace mosswick {
namespace {

constexpr int kStatusForeground = 14;
constexpr int kStatusBackground = 9;
constexpr int kHighlightForeground = 10;

const Text kDoubleRule(74, '\xCD');
const Text kTopFrame = " \xC9" + kDoubleRule + "\xBB ";
const Text kSideFrame = " \xBA" + Text(74, ' ') + "\xBA ";
const Text kBottomFrame = " \xC8" + kDoubleRule + "\xBC ";
const Text kDivider = " \xCC" + kDoubleRule + "\xB9";
const Text kClockBoxTop = "\xCC" + Text(10, '\xCD') + "\xBB";

// The second of the day of a rounded reading; 24:00:00 counts on past midnight.
int secondOfDay(const ClockReading& rounded) {
  return (rounded.hours * 60 + rounded.minutes) * 60 + rounded.seconds;
}

}  // namespace

void StatusScreen::lineAt(int row, int column, std::string_view text) {
  screen_.placeCursor(row, column);
  screen_.showLine(text);
}

void StatusScreen::lineAtUnlessShown(int row, int column, std::string_view text) {
  RowMemo& memo = memos_[static_cast<size_t>(row - 1)];
  const size_t size = text.size();
  if (column + static_cast<int>(size) - 1 > Screen::kColumns) {
    lineAt(row, column, text);
    memo.changes = ~std::uint64_t{0};
    return;
  }
  size_t same = 0;
  if (memo.changes == screen_.rowChanges(row) && memo.column == column &&
      memo.attribute == screen_.attribute()) {
    // The cells of the common beginning already hold what the write would put there.
    while (same < size && same < memo.length && text[same] == memo.text[same]) ++same;
  }
  if (same == size) {
    screen_.placeCursor(row + 1, 1);
  } else {
    lineAt(row, column + static_cast<int>(same), text.substr(same));
  }
  memo.changes = screen_.rowChanges(row);
  memo.column = column;
  memo.attribute = screen_.attribute();
  memo.length = size;
  text.copy(memo.text.data(), size);
}

void StatusScreen::printCentred(int row, std::string_view text) {
  screen_.placeCursor(row, 3);
  const Single spaces = floorOf(static_cast<Single>((75 - static_cast<Extended>(text.size())) / 2));
  if (spaces > 0) screen_.showSpaces(static_cast<int>(spaces));
  screen_.showLine(text);
}

void StatusScreen::drawStatusScreen() {
  memos_ = {};
  searchMemo_ = {};
  clockBoxMemo_ = {};
  clockLineSecond_ = -1;
  screen_.clearScreen();
  screen_.setColours(kStatusForeground, kStatusBackground);
  lineAt(1, 1, kTopFrame);
  for (int i = 0; i < 21; ++i) screen_.showLine(kSideFrame);
  screen_.showLine(kBottomFrame);
  printCentred(2, "Mosswick Callers Bulletin Maker");
  printCentred(4, "For SpitFire v3.30");
  printCentred(6, "Written by: Orrin Q. Mallet");
  printCentred(8, kCreditLine.substr(2));
  screen_.placeCursor(9, 3);
  screen_.lineEnd();
  screen_.showLine(kDivider);
  lineAt(16, 1, kDivider);
  printCentred(17, "Version " + Text(kVersionText));
}

void StatusScreen::showStartInfo(std::string_view startingDate) {
  lineAt(11, 4, "Takes Approx. 10-25 Seconds to Complete..");
  lineAt(13, 4, "Starting Date:  " + Text(startingDate));
  lineAt(15, 4, "Searching...");
}

void StatusScreen::showClockLine(const ClockReading& rounded) {
  const int second = secondOfDay(rounded);
  const RowMemo& memo = memos_[21];
  if (second == clockLineSecond_ && memo.changes == screen_.rowChanges(22) && memo.column == 4 &&
      memo.attribute == screen_.attribute()) {
    screen_.placeCursor(23, 1);
    return;
  }
  char line[10] = {0, 0, 0, 0, 0, 0, 0, 0, ' ', '\xBA'};
  timeText(rounded).copy(line, 8);
  lineAtUnlessShown(22, 4, std::string_view(line, sizeof line));
  clockLineSecond_ = second;
}

void StatusScreen::showSkipProgress() {
  const ClockReading now = roundedToSeconds(clock_.now());
  const int second = secondOfDay(now);
  ClockBoxMemo& memo = clockBoxMemo_;
  const std::array<std::uint64_t, 3> changes = {screen_.rowChanges(21), screen_.rowChanges(22),
                                                screen_.rowChanges(23)};
  if (memo.changes == changes && memo.secondOfDay == second &&
      memo.attribute == screen_.attribute()) {
    screen_.placeCursor(24, 1);
    return;
  }
  lineAt(21, 2, kClockBoxTop);
  showClockLine(now);
  lineAt(23, 13, "\xCA");
  memo = {{screen_.rowChanges(21), screen_.rowChanges(22), screen_.rowChanges(23)},
          second,
          screen_.attribute()};
}

void StatusScreen::showSearchNumber(Single callerNumber) {
  SearchMemo& memo = searchMemo_;
  if (memo.changes == screen_.rowChanges(15) && memo.number == callerNumber &&
      memo.attribute == screen_.attribute()) {
    screen_.placeCursor(16, 1);
    return;
  }
  screen_.placeCursor(15, 4);
  screen_.showText("Searching #");
  screen_.setColours(kHighlightForeground, kStatusBackground);
  screen_.showNumberLine(callerNumber);
  screen_.setColours(kStatusForeground, kStatusBackground);
  memo = {screen_.rowChanges(15), callerNumber, screen_.attribute()};
}

void StatusScreen::clearActivityLine() {
  lineAt(15, 4, Text(24, ' '));
}

void StatusScreen::showCallerNumber(Single callerNumber) {
  showClockLine(roundedToSeconds(clock_.now()));
  activityText_.assign("Caller #");
  activityText_ += numberText(callerNumber);
  activityText_ += ' ';
  lineAtUnlessShown(15, 4, activityText_);
}

void StatusScreen::showLastDate(std::string_view date) {
  lineAt(13, 33, "Last Date: " + Text(date));
}

void StatusScreen::showTimingReport(std::string_view startTime, std::string_view endTime,
                                    std::string_view totalField) {
  screen_.placeCursor(15, 1);
  screen_.showLine("     Start Time: " + Text(startTime));
  screen_.showLine("     End Time:   " + Text(endTime));
  screen_.showLine("     --------------------");
  screen_.showLine("     Total Time: 00:00:" + Text(totalField));
}

}  // namespace mosswick
