#include "scan/resume_skip.h"

#include <gtest/gtest.h>

#include "base/item_reader.h"
#include "base/screen.h"
#include "run/status_screen.h"
#include "support/error_matchers.h"
#include "support/fixed_clock.h"
#include "support/log_builder.h"
#include "support/string_source.h"

namespace mosswick {
namespace {

using testing::LogBuilder;
using testing::StringSource;

TEST(ResumeSkip, AnyResumeNumberButZeroAsksForASkipTenBelowIt) {
  EXPECT_FALSE(deriveResumeTarget(0).skipRequested);
  EXPECT_EQ(deriveResumeTarget(0).targetNumber, -10);
  EXPECT_TRUE(deriveResumeTarget(1235).skipRequested);
  EXPECT_EQ(deriveResumeTarget(1235).targetNumber, 1225);
  EXPECT_TRUE(deriveResumeTarget(-5).skipRequested);
  EXPECT_TRUE(deriveResumeTarget(0.5f).skipRequested);
  EXPECT_EQ(nextResumeNumber(1240), 1241);
}

// The text of a row of the screen, columns from..to.
std::string cells(const Screen& screen, int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column) {
    text += static_cast<char>(screen.cell(row, column).character);
  }
  return text;
}

bool sameScreens(const Screen& a, const Screen& b) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      if (!(a.cell(row, column) == b.cell(row, column))) return false;
    }
  }
  return a.cursorRow() == b.cursorRow() && a.cursorColumn() == b.cursorColumn();
}

// A skip drawn on a status screen of its own, by the skip that passes over items or by the one
// that reads every item.
struct DrawnSkip {
  explicit DrawnSkip(Single resumeNumber) { state.visit.callerNumber = resumeNumber; }
  testing::FixedClock clock;
  Screen screen;
  StatusScreen status{screen, clock};
  ScanState state;
};

TEST(ResumeSkip, StopsAtTheTargetsHeaderAndLeavesTheRestToTheScanner) {
  LogBuilder log;
  for (long n = 1223; n <= 1226; ++n) log.visit(n, "CALLER");
  DrawnSkip passing(1235);
  DrawnSkip reading(1235);
  StringSource passed(log.bytes());
  StringSource read(log.bytes());
  resumeSkip(passed, deriveResumeTarget(1235), passing.state, passing.status);
  resumeSkipItemByItem(read, deriveResumeTarget(1235), reading.state, reading.status);
  EXPECT_EQ(passing.state.visit.callerNumber, 1225);
  EXPECT_EQ(reading.state.visit.callerNumber, 1225);
  EXPECT_EQ(readTextItem(passed).substr(0, 18), "CALLER called at 2");
  EXPECT_EQ(readTextItem(read).substr(0, 18), "CALLER called at 2");
  // The clock box is drawn, and the activity line is blank once the target is met.
  EXPECT_EQ(cells(passing.screen, 21, 2, 13), "\xCC" + std::string(10, '\xCD') + "\xBB");
  EXPECT_EQ(cells(passing.screen, 15, 4, 27), std::string(24, ' '));
  EXPECT_TRUE(sameScreens(passing.screen, reading.screen));
}

// Without a skip nothing is read or drawn; a target that never comes is the log's end, with the
// last header's number shown and taken.
TEST(ResumeSkip, ReturnsAtOnceWithoutASkipAndRaises62WhenTheTargetNeverComes) {
  LogBuilder log;
  log.visit(5, "CALLER");
  StringSource source(log.bytes());
  DrawnSkip none(0);
  const Screen blank = none.screen;
  resumeSkip(source, deriveResumeTarget(0), none.state, none.status);
  EXPECT_TRUE(sameScreens(none.screen, blank));
  for (const bool itemByItem : {false, true}) {
    DrawnSkip missed(6);
    StringSource from(log.bytes());
    EXPECT_RAISES(
        itemByItem ? resumeSkipItemByItem(from, deriveResumeTarget(6), missed.state, missed.status)
                   : resumeSkip(from, deriveResumeTarget(6), missed.state, missed.status),
        kInputPastEndOfFile);
    EXPECT_EQ(missed.state.visit.callerNumber, 5);
    EXPECT_EQ(cells(missed.screen, 15, 4, 16), "Searching # 5");
  }
}

}  // namespace
}  // namespace mosswick
