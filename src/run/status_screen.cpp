/*
 * Draws a fixed frame with titles, then overwrites a few rows inside it as the scan reports
 * progress. The updates address cells by the row and column that drawStatusScreen laid out, so it
 * has to run before them, and they write in whatever colours the shared screen was left with.
 */
#include "run/status_screen.h"

#include "base/number_text.h"
#include "bulletin/credit_line.h"

namespace mosswick {
namespace {

constexpr int kStatusForeground = 14;
constexpr int kStatusBackground = 9;
constexpr int kHighlightForeground = 10;

// The frame strings below are built from this one, so it must stay above them.
const Text kDoubleRule(74, '\xCD');
const Text kTopFrame = " \xC9" + kDoubleRule + "\xBB ";
const Text kSideFrame = " \xBA" + Text(74, ' ') + "\xBA ";
const Text kBottomFrame = " \xC8" + kDoubleRule + "\xBC ";
const Text kDivider = " \xCC" + kDoubleRule + "\xB9";
const Text kClockBoxTop = "\xCC" + Text(10, '\xCD') + "\xBB";

}  // namespace

void StatusScreen::lineAt(int row, int column, std::string_view text) {
  screen_.placeCursor(row, column);
  screen_.showLine(text);
}

// Shares out 75 columns from column 3 on: 18 characters leave 57, halved and floored to 28 spaces,
// so the text starts at column 31. Widening the size before subtracting lets longer text give a
// negative count, and so no spaces.
void StatusScreen::printCentred(int row, std::string_view text) {
  screen_.placeCursor(row, 3);
  const Single spaces = floorOf(static_cast<Single>((75 - static_cast<Extended>(text.size())) / 2));
  if (spaces > 0) screen_.showSpaces(static_cast<int>(spaces));
  screen_.showLine(text);
}

// The frame goes down first, over rows 1 to 23, because its blank side rows would wipe the titles.
void StatusScreen::drawStatusScreen() {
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

void StatusScreen::startAgain() {
  // Set beforehand because drawStatusScreen clears the screen before it chooses its own colours.
  screen_.setColours(7, 0);
  drawStatusScreen();
}

void StatusScreen::showStartInfo(std::string_view startingDate) {
  lineAt(11, 4, "Takes Approx. 10-25 Seconds to Complete..");
  lineAt(13, 4, "Starting Date:  " + Text(startingDate));
  lineAt(15, 4, "Searching...");
}

// An eight-character time puts the bar at column 13, below the right corner of the clock box.
void StatusScreen::showClockLine() {
  lineAt(22, 4, timeOfDay(clock_) + " \xBA");
}

void StatusScreen::showSkipProgress() {
  lineAt(21, 2, kClockBoxTop);
  showClockLine();
  lineAt(23, 13, "\xCA");
}

void StatusScreen::showSearchNumber(Single callerNumber) {
  screen_.placeCursor(15, 4);
  screen_.showText("Searching #");
  screen_.setColours(kHighlightForeground, kStatusBackground);
  screen_.showNumberLine(callerNumber);
  // Later updates set no colours themselves, so the highlight must end here.
  screen_.setColours(kStatusForeground, kStatusBackground);
}

void StatusScreen::clearActivityLine() {
  lineAt(15, 4, Text(24, ' '));
}

void StatusScreen::showCallerNumber(Single callerNumber) {
  showClockLine();
  lineAt(15, 4, "Caller #" + numberText(callerNumber) + " ");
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
