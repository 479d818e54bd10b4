/*
 * Checks the texts, colours and cursor positions that StatusScreen leaves on a Screen. The fixture
 * binds both to a clock fixed at 21:14:07, and the tests read the cells back after the calls. Most
 * of the calls write over what is already there, so leftovers of earlier texts are part of the
 * expected result.
 */
#include "run/status_screen.h"

#include <gtest/gtest.h>

#include "bulletin/credit_line.h"
#include "support/fixed_clock.h"

namespace mosswick {
namespace {

using testing::FixedClock;

// Yellow on blue, light green on blue, and light grey on black, as text mode attributes.
constexpr std::uint8_t kStatus = 0x1E;
constexpr std::uint8_t kHighlight = 0x1A;
constexpr std::uint8_t kBlack = 0x07;

class StatusScreenTest : public ::testing::Test {
 protected:
  // The characters of a row from a column on.
  std::string text(int row, int column, int count) const {
    std::string shown;
    for (int c = column; c < column + count; ++c) {
      shown += static_cast<char>(screen.cell(row, c).character);
    }
    return shown;
  }

  Screen screen;
  FixedClock clock{{21, 14, 7, 0}};
  // Declared after the screen and the clock because it is built from them, and members are
  // initialised in the order of declaration.
  StatusScreen status{screen, clock};
};

TEST_F(StatusScreenTest, DrawsTheFrameTitlesDividersAndVersion) {
  status.drawStatusScreen();
  const std::string rule(74, '\xCD');
  // A blank, a corner, 74 rule characters, a corner and three blanks make 80, so the frame stands
  // in columns 2 and 77.
  EXPECT_EQ(text(1, 1, 80), " \xC9" + rule + "\xBB   ");
  EXPECT_EQ(text(5, 1, 80), " \xBA" + std::string(74, ' ') + "\xBA   ");
  EXPECT_EQ(text(23, 1, 80), " \xC8" + rule + "\xBC   ");
  EXPECT_EQ(text(10, 1, 80), " \xCC" + rule + "\xB9   ");
  EXPECT_EQ(text(16, 1, 78), " \xCC" + rule + "\xB9 ");
  // A centred text starts at column 40 less half its length, rounded down: 31 characters give 40 -
  // 15 = 25.
  EXPECT_EQ(text(2, 25, 31), "Mosswick Callers Bulletin Maker");
  EXPECT_EQ(text(2, 3, 22), std::string(22, ' '));
  EXPECT_EQ(text(4, 31, 18), "For SpitFire v3.30");
  EXPECT_EQ(text(6, 27, 27), "Written by: Orrin Q. Mallet");
  EXPECT_EQ(text(8, 6, 68), std::string(kCreditLine.substr(2)));
  EXPECT_EQ(text(17, 34, 13), "Version 1.12d");
  // The status colours reach column 78, one past the frame. The last two columns and the rows
  // below stay black.
  for (int row = 1; row <= 23; ++row) {
    for (int column = 1; column <= 78; ++column) {
      ASSERT_EQ(screen.cell(row, column).attribute, kStatus) << row << "," << column;
    }
    EXPECT_EQ(screen.cell(row, 79), (Cell{' ', kBlack})) << row;
    EXPECT_EQ(screen.cell(row, 80), (Cell{' ', kBlack})) << row;
  }
  EXPECT_EQ(screen.cell(24, 1), (Cell{' ', kBlack}));
  EXPECT_EQ(screen.cell(25, 40), (Cell{' ', kBlack}));
}

TEST_F(StatusScreenTest, TheActivityLineIsOverwrittenWithoutBeingBlanked) {
  status.drawStatusScreen();
  status.showStartInfo("03-14-94");
  EXPECT_EQ(text(11, 4, 41), "Takes Approx. 10-25 Seconds to Complete..");
  EXPECT_EQ(text(13, 4, 24), "Starting Date:  03-14-94");
  status.showCallerNumber(7);
  EXPECT_EQ(text(15, 4, 12), "Caller # 7 .");
  status.showCallerNumber(123456);
  status.showCallerNumber(42);
  // A number is followed by one space and nothing beyond it is erased. 123456 filled columns 13 to
  // 18; 42 and its space cover 13 to 15, so 456 still shows.
  EXPECT_EQ(text(15, 4, 18), "Caller # 42 456   ");
  EXPECT_EQ(text(22, 4, 10), "21:14:07 \xBA");
  status.showLastDate("03-15");
  EXPECT_EQ(text(13, 33, 19), "Last Date: 03-15   ");
  status.clearActivityLine();
  EXPECT_EQ(text(15, 4, 24), std::string(24, ' '));
}

TEST_F(StatusScreenTest, TheSearchNumberIsLightGreenAndTheRestYellow) {
  status.drawStatusScreen();
  status.showSearchNumber(1235);
  EXPECT_EQ(text(15, 4, 17), "Searching # 1235 ");
  EXPECT_EQ(screen.cell(15, 14).attribute, kStatus);
  // The highlight takes in the blanks around the number, columns 15 to 20, and the colours are set
  // back afterwards.
  EXPECT_EQ(screen.cell(15, 15).attribute, kHighlight);
  EXPECT_EQ(screen.cell(15, 20).attribute, kHighlight);
  EXPECT_EQ(screen.attribute(), kStatus);
  status.showSkipProgress();
  EXPECT_EQ(text(21, 2, 12), "\xCC" + std::string(10, '\xCD') + "\xBB");
  EXPECT_EQ(text(22, 4, 10), "21:14:07 \xBA");
  EXPECT_EQ(text(23, 13, 1), "\xCA");
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(StatusScreenTest, RepeatedWritesLeaveTheSameScreenAndCursor) {
  status.drawStatusScreen();
  // A copy taken after the drawing, so the second StatusScreen starts from the same cells without
  // drawing the frame itself.
  Screen expected = screen;
  StatusScreen reference(expected, clock);
  for (int i = 0; i < 3; ++i) {
    status.showSkipProgress();
    status.showSearchNumber(5);
    reference.showSkipProgress();
    reference.showSearchNumber(5);
    screen.placeCursor(15, 4);
    // Spoils the first letter of the activity line, so the next write has to restore it even
    // though its text has not changed.
    screen.showText("X");
    expected.placeCursor(15, 4);
    expected.showText("X");
  }
  status.showSearchNumber(5);
  reference.showSearchNumber(5);
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      ASSERT_EQ(screen.cell(row, column), expected.cell(row, column)) << row << "," << column;
    }
  }
  EXPECT_EQ(screen.cursorRow(), expected.cursorRow());
  // Comparing the two screens would miss a fault common to both, so the text is also checked by
  // itself.
  EXPECT_EQ(text(15, 4, 14), "Searching # 5 ");
}

TEST_F(StatusScreenTest, ARunWithoutASkipDrawsNoClockBox) {
  status.drawStatusScreen();
  status.showCallerNumber(1);
  // These cells keep the frame's side and bottom rule. Skip progress would turn them into the
  // joints 0xCC and 0xCA.
  EXPECT_EQ(screen.cell(21, 2).character, 0xBA);
  EXPECT_EQ(screen.cell(23, 13).character, 0xCD);
}

TEST_F(StatusScreenTest, CentringPutsLongTextsAtColumn3) {
  // Half of 76 would give column 2, where the frame's side stands, so the start is held at 3.
  status.printCentred(5, std::string(76, 'L'));
  EXPECT_EQ(screen.cell(5, 3).character, 'L');
  EXPECT_EQ(screen.cell(5, 2).character, ' ');
  status.printCentred(7, "ab");
  EXPECT_EQ(text(7, 39, 2), "ab");
}

TEST_F(StatusScreenTest, TheTimingReportStandsOnRows15To18) {
  screen.clearScreen();
  // The third argument is the seconds alone, 26 - 7 = 19, and shows as 00:00:19.
  status.showTimingReport("21:14:07", "21:14:26", "19");
  EXPECT_EQ(text(15, 1, 25), "     Start Time: 21:14:07");
  EXPECT_EQ(text(16, 1, 25), "     End Time:   21:14:26");
  EXPECT_EQ(text(17, 1, 25), "     --------------------");
  EXPECT_EQ(text(18, 1, 25), "     Total Time: 00:00:19");
  EXPECT_EQ(screen.cursorRow(), 19);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.cell(18, 5).attribute, kBlack);
}

}  // namespace
}  // namespace mosswick
