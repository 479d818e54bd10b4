#include "scan/resume_skip.h"

#include <gtest/gtest.h>

#include "base/item_reader.h"
#include "support/error_matchers.h"
#include "support/log_builder.h"
#include "support/recording_display.h"
#include "support/string_source.h"

namespace mosswick {
namespace {

using testing::LogBuilder;
using testing::RecordingDisplay;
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

TEST(ResumeSkip, StopsAtTheTargetsHeaderAndLeavesTheRestToTheScanner) {
  LogBuilder log;
  for (long n = 1223; n <= 1226; ++n) log.visit(n, "CALLER");
  StringSource source(log.bytes());
  ScanState state;
  state.visit.callerNumber = 1235;
  RecordingDisplay display;
  resumeSkip(source, deriveResumeTarget(1235), state, display);
  EXPECT_EQ(state.visit.callerNumber, 1225);
  EXPECT_EQ(readTextItem(source).substr(0, 18), "CALLER called at 2");
  // An item that changes no number shows what the one before it showed, and is passed over.
  EXPECT_EQ(display.skipProgress, 4);
  EXPECT_EQ(display.calls,
            (std::vector<std::string>{"search 1235", "search 1223", "search 1224", "clear"}));
}

TEST(ResumeSkip, ReturnsAtOnceWithoutASkipAndRaises62WhenTheTargetNeverComes) {
  LogBuilder log;
  log.visit(5, "CALLER");
  StringSource source(log.bytes());
  ScanState state;
  RecordingDisplay display;
  resumeSkip(source, deriveResumeTarget(0), state, display);
  EXPECT_EQ(display.skipProgress, 0);
  state.visit.callerNumber = 6;
  EXPECT_RAISES(resumeSkip(source, deriveResumeTarget(6), state, display), kInputPastEndOfFile);
  EXPECT_EQ(state.visit.callerNumber, 5);
}

}  // namespace
}  // namespace mosswick
