/*
 * Checks how finished visits enter the window of ten and what a commit leaves behind in the scan
 * state. The tests fill a ScanState, pass it to commitVisit and read the slots back, with slot 0
 * as the oldest visit. One state serves several commits, as its texts and caller number carry over
 * while its counts start again from zero. Placeholders are a separate step, run after the commits.
 */
#include "scan/caller_window.h"

#include <gtest/gtest.h>

#include "support/error_matchers.h"

namespace mosswick {
namespace {

// Commits visits numbered from 1 with matching names, so a slot's number and name tell which
// commit filled it.
CallerWindow windowAfterCommits(int commits) {
  CallerWindow window;
  ScanState state;
  for (int i = 1; i <= commits; ++i) {
    state.visit.callerNumber = static_cast<Single>(i);
    state.visit.userName = "CALLER " + std::to_string(i);
    // Set again in each round, because the commit before has cleared it.
    state.visit.downloads = 1;
    commitVisit(window, state);
  }
  return window;
}

TEST(CallerWindow, KeepsTheLastTenCommitsOldestFirst) {
  struct Case {
    int commits;
    int count;
    int firstNumber;
  };
  // After 25 commits the ten slots hold 16 to 25, so the first number is 16. With no commits, slot
  // 0 still reads as an empty record with number 0.
  for (const Case& c :
       {Case{0, 0, 0}, Case{3, 3, 1}, Case{10, 10, 1}, Case{11, 10, 2}, Case{25, 10, 16}}) {
    const CallerWindow window = windowAfterCommits(c.commits);
    EXPECT_EQ(window.count(), c.count) << c.commits;
    EXPECT_EQ(window.slot(0).callerNumber, c.firstNumber) << c.commits;
    for (int k = 0; k < window.count(); ++k) {
      EXPECT_EQ(window.slot(k).callerNumber, c.firstNumber + k) << c.commits;
      EXPECT_EQ(window.slot(k).userName, "CALLER " + std::to_string(c.firstNumber + k));
    }
    for (int k = window.count(); k < CallerWindow::kSlots; ++k) {
      EXPECT_EQ(window.slot(k).callerNumber, 0);
      EXPECT_EQ(window.slot(k).userName, "");
    }
  }
}

TEST(CallerWindow, ACommitClearsTheCountsOnly) {
  CallerWindow window;
  ScanState state;
  state.visit.callerNumber = 7;
  state.visit.userName = "JOHN ";
  state.speedHundreds = 24;
  state.visit.downloads = 2;
  state.visit.uploads = 1;
  state.visit.doorRuns = 3;
  state.visit.noActivity = 1;
  state.visit.logOffTime = "21:40:55";
  commitVisit(window, state);
  // Only the log-off time changes before the second commit, so whatever else slot 1 holds was
  // carried over in the state.
  state.visit.logOffTime = "21:41:00";
  commitVisit(window, state);
  // The state keeps the speed in hundreds, and the commit multiplies it: 24 becomes 2400.
  EXPECT_EQ(window.slot(0).speed, 2400);
  EXPECT_EQ(window.slot(0).doorRuns, 3);
  EXPECT_EQ(window.slot(0).noActivity, 1);
  EXPECT_EQ(window.slot(1).callerNumber, 7);
  EXPECT_EQ(window.slot(1).userName, "JOHN ");
  EXPECT_EQ(window.slot(1).logOffTime, "21:41:00");
  EXPECT_EQ(window.slot(1).downloads + window.slot(1).uploads + window.slot(1).doorRuns +
                window.slot(1).noActivity,
            0);
  EXPECT_EQ(state.speedHundreds, 24);
}

TEST(CallerWindow, AnOverflowingSpeedLeavesEverySlotAndTheCountAsTheyWere) {
  // The window starts full, so a commit that moved the slots before it failed would lose the
  // oldest visit and show up in the comparison.
  CallerWindow window = windowAfterCommits(CallerWindow::kSlots);
  const CallerWindow before = window;
  ScanState state;
  state.visit.callerNumber = 99;
  state.visit.userName = "NEW";
  // About 3.4e36 fits in a single by itself, but multiplying it by 100 passes the largest one.
  state.speedHundreds = toSingle(3.4028235e38 / 100);
  EXPECT_RAISES(commitVisit(window, state), kOverflow);
  EXPECT_EQ(window.count(), before.count());
  for (int k = 0; k < CallerWindow::kSlots; ++k) {
    EXPECT_EQ(window.slot(k).callerNumber, before.slot(k).callerNumber);
    EXPECT_EQ(window.slot(k).userName, before.slot(k).userName);
    EXPECT_EQ(window.slot(k).speed, before.slot(k).speed);
  }
}

TEST(CallerWindow, PlaceholdersFillEmptyTextFieldsOneByOne) {
  CallerWindow window;
  ScanState state;
  // Name and log-on time stay empty, so one record has both kept and filled fields.
  state.visit.date = "03-15-94";
  state.visit.logOffTime = "21:40:55";
  commitVisit(window, state);
  fillPlaceholders(window);
  EXPECT_EQ(window.slot(0).userName, "No Record");
  EXPECT_EQ(window.slot(0).date, "03-15-94");
  EXPECT_EQ(window.slot(0).logOnTime, "00:00:00");
  EXPECT_EQ(window.slot(0).logOffTime, "21:40:55");
  EXPECT_EQ(window.slot(0).speed, 0);
  // Slots that no visit has reached are filled as well, not just those within count().
  for (int k = 1; k < CallerWindow::kSlots; ++k) {
    EXPECT_EQ(window.slot(k).userName, "No Record");
    EXPECT_EQ(window.slot(k).date, "00-00-00");
    EXPECT_EQ(window.slot(k).logOnTime, "00:00:00");
    EXPECT_EQ(window.slot(k).logOffTime, "00:00:00");
  }
}

}  // namespace
}  // namespace mosswick
