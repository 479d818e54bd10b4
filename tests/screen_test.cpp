/*
 * Checks how a text screen of 80 columns, counted from 1, packs colours into an attribute, moves
 * text to another row and scrolls. The tests each build a fresh Screen and read back its cells,
 * cursor or attribute. The cursor and the current colours carry over from one call to the next, so
 * the order of the calls within a test matters.
 */
#include "base/screen.h"

#include <gtest/gtest.h>

#include "support/error_matchers.h"

namespace mosswick {
namespace {

std::string rowText(const Screen& screen, int row) {
  std::string text;
  // Columns count from 1 and the string from 0, so column 6 stands at index 5.
  for (int column = 1; column <= Screen::kColumns; ++column) {
    text += static_cast<char>(screen.cell(row, column).character);
  }
  return text;
}

TEST(Screen, ColoursMakeTheTextModeAttribute) {
  Screen screen;
  EXPECT_EQ(screen.attribute(), 0x07);
  // Of the background 9 the low three bits remain, which is 1, so the byte is 1 * 16 + 14 = 0x1E.
  screen.setColours(14, 9);
  EXPECT_EQ(screen.attribute(), 0x1E);
  // 28 is 16 + 12: the 16 becomes the blink bit 0x80 and the 12 stays as 0x0C.
  screen.setColours(28, 0);
  EXPECT_EQ(screen.attribute(), 0x8C);
  EXPECT_RAISES(screen.setColours(32, 0), kIllegalFunctionCall);
  EXPECT_RAISES(screen.setColours(0, 16), kIllegalFunctionCall);
  EXPECT_RAISES(screen.setColours(-1, 0), kIllegalFunctionCall);
  EXPECT_RAISES(screen.placeCursor(26, 1), kIllegalFunctionCall);
  EXPECT_RAISES(screen.placeCursor(1, 81), kIllegalFunctionCall);
  EXPECT_RAISES(screen.placeCursor(0, 1), kIllegalFunctionCall);
}

TEST(Screen, ClearingFillsEveryRowInTheCurrentColours) {
  Screen screen;
  screen.setColours(14, 9);
  screen.placeCursor(25, 80);
  screen.clearScreen();
  EXPECT_EQ(screen.cell(25, 80), (Cell{' ', 0x1E}));
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(Screen, ATextThatDoesNotFitStartsOnTheNextRow) {
  Screen screen;
  screen.placeCursor(3, 3);
  screen.showLine(std::string(78, 'a'));
  EXPECT_EQ(screen.cell(3, 80).character, 'a');
  EXPECT_EQ(screen.cursorRow(), 4);
  screen.placeCursor(5, 3);
  // From column 3, 78 characters end exactly at column 80. One more would need column 81, so the
  // whole text moves to row 6 and row 5 stays blank.
  screen.showLine(std::string(79, 'b'));
  EXPECT_EQ(screen.cell(5, 3).character, ' ');
  EXPECT_EQ(screen.cell(6, 1).character, 'b');
  EXPECT_EQ(screen.cell(6, 79).character, 'b');
  EXPECT_EQ(screen.cursorRow(), 7);
}

TEST(Screen, ALongTextWrapsAfterColumn80) {
  Screen screen;
  screen.placeCursor(2, 1);
  screen.showText(std::string(80, 'x'));
  // A full row leaves the cursor on column 80, and the wrap waits for the next character.
  EXPECT_EQ(screen.cursorColumn(), 80);
  EXPECT_EQ(screen.cursorRow(), 2);
  screen.showText("y");
  EXPECT_EQ(screen.cell(3, 1).character, 'y');
  screen.placeCursor(4, 1);
  screen.showText(std::string(85, 'z'));
  EXPECT_EQ(screen.cell(5, 5).character, 'z');
  EXPECT_EQ(screen.cursorColumn(), 6);
}

TEST(Screen, ALineEndOnRow24Or25ScrollsTheWindowOnly) {
  Screen screen;
  screen.placeCursor(1, 1);
  screen.showText("top");
  screen.placeCursor(2, 1);
  screen.showText("second");
  screen.placeCursor(25, 1);
  screen.showText("status");
  screen.setColours(7, 1);
  screen.placeCursor(24, 1);
  // The line end on row 24 moves rows 2 to 24 up by one and blanks row 24 in the current colours,
  // 0x17. Row 25 stays.
  screen.showLine("bottom");
  EXPECT_EQ(rowText(screen, 1).substr(0, 6), "second");
  EXPECT_EQ(rowText(screen, 23).substr(0, 6), "bottom");
  EXPECT_EQ(rowText(screen, 24), std::string(80, ' '));
  EXPECT_EQ(screen.cell(24, 1).attribute, 0x17);
  EXPECT_EQ(rowText(screen, 25).substr(0, 6), "status");
  EXPECT_EQ(screen.cursorRow(), 24);
  screen.placeCursor(25, 10);
  screen.lineEnd();
  EXPECT_EQ(rowText(screen, 22).substr(0, 6), "bottom");
  EXPECT_EQ(rowText(screen, 25).substr(0, 6), "status");
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(Screen, SpacesCountModulo80AndNoneBelowZero) {
  Screen screen;
  screen.placeCursor(1, 5);
  screen.showSpaces(-3);
  EXPECT_EQ(screen.cursorColumn(), 5);
  // 81 modulo 80 is one space, from column 5 to 6.
  screen.showSpaces(81);
  EXPECT_EQ(screen.cursorColumn(), 6);
  screen.showNumberLine(1234);
  EXPECT_EQ(rowText(screen, 1).substr(5, 6), " 1234 ");
  EXPECT_EQ(screen.cursorRow(), 2);
}

}  // namespace
}  // namespace mosswick
