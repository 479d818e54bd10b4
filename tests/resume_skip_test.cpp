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

// A skip drawn on a status screen of its own.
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
  DrawnSkip skip(1235);
  StringSource source(log.bytes());
  resumeSkip(source, deriveResumeTarget(1235), skip.state, skip.status);
  EXPECT_EQ(skip.state.visit.callerNumber, 1225);
  EXPECT_EQ(readTextItem(source).substr(0, 18), "CALLER called at 2");
  // The clock box is drawn, and the activity line is blank once the target is met.
  EXPECT_EQ(cells(skip.screen, 21, 2, 13), "\xCC" + std::string(10, '\xCD') + "\xBB");
  EXPECT_EQ(cells(skip.screen, 15, 4, 27), std::string(24, ' '));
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
  for (int row = 1; row <= Screen::kRows; ++row) {
    EXPECT_EQ(cells(none.screen, row, 1, Screen::kColumns), cells(blank, row, 1, Screen::kColumns));
  }
  EXPECT_EQ(readTextItem(source).substr(0, 9), "---------");
  DrawnSkip missed(6);
  StringSource from(log.bytes());
  EXPECT_RAISES(resumeSkip(from, deriveResumeTarget(6), missed.state, missed.status),
                kInputPastEndOfFile);
  EXPECT_EQ(missed.state.visit.callerNumber, 5);
  EXPECT_EQ(cells(missed.screen, 15, 4, 16), "Searching # 5");
}

}  // namespace
}  // namespace mosswick
