/*
 * Checks the exact bytes the painter sends for a screen, then the look of a real terminal fed by a
 * demo program. The fixture catches the output in a string and supplies the time itself, so frame
 * timing is tested without waiting. The last test needs tmux and is skipped without it.
 */
#include "host/terminal_painter.h"

#include <gtest/gtest.h>

#include "support/tmux_session.h"

namespace mosswick {
namespace {

class TerminalPainterTest : public ::testing::Test {
 protected:
  // Both callbacks reach the members through this: a test clears sent between draws and moves now
  // by hand.
  TerminalPainter painter{[this](std::string_view bytes) { sent += bytes; },
                          [this] { return now; }};
  Screen screen;
  std::string sent;
  TerminalPainter::Moment now{};
};

TEST_F(TerminalPainterTest, TheFirstDrawClearsTheTerminalAndDrawsEveryCell) {
  screen.clearScreen();
  painter.paintNow(screen);
  EXPECT_EQ(sent.substr(0, 11), "\x1b[0m\x1b[H\x1b[2J");
  // The escape sequences hold no spaces, so each space counted is one blank cell.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), ' '), 80 * 25);
  EXPECT_NE(sent.find("\x1b[25;1H"), std::string::npos);
  EXPECT_EQ(sent.find("\x1b[26;"), std::string::npos);
  EXPECT_EQ(sent.find(";81H"), std::string::npos);
  EXPECT_EQ(sent.substr(sent.size() - 6), "\x1b[?25h");
}

// A terminal of 24 rows shows all the program draws: the 25th row is never sent there.
TEST_F(TerminalPainterTest, ATerminalOfFewerRowsGetsOnlyItsRows) {
  TerminalPainter shorter{[this](std::string_view bytes) { sent += bytes; }, [this] { return now; },
                          TerminalPainter::kFewestRows};
  screen.clearScreen();
  shorter.paintNow(screen);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), ' '), 80 * 24);
  EXPECT_NE(sent.find("\x1b[24;1H"), std::string::npos);
  EXPECT_EQ(sent.find("\x1b[25;"), std::string::npos);
}

TEST_F(TerminalPainterTest, LaterDrawsSendOnlyTheChangedCells) {
  painter.paintNow(screen);
  sent.clear();
  screen.setColours(14, 9);
  screen.placeCursor(15, 4);
  screen.showText("Caller #\xCD");
  painter.paintNow(screen);
  // Background 9 keeps only its low three bits, 1, which is blue and so 44. The nine glyphs start
  // at column 4, which leaves the cursor at 13.
  EXPECT_EQ(sent, "\x1b[?25l\x1b[15;4H\x1b[0;93;44mCaller #\xE2\x95\x90\x1b[15;13H\x1b[?25h");
  sent.clear();
  painter.paintNow(screen);
  EXPECT_EQ(sent, "\x1b[?25l\x1b[15;13H\x1b[?25h");
}

TEST_F(TerminalPainterTest, AFrameIsDueAtMostAboutThirtyTimesASecond) {
  painter.paintNow(screen);
  // Asks many times and looks only for some or none, so the painter need not answer yes to each
  // ask once a frame is due.
  auto duesOf100Asks = [&] {
    int dues = 0;
    for (int i = 0; i < 100; ++i) dues += painter.frameDue() ? 1 : 0;
    return dues;
  };
  EXPECT_EQ(duesOf100Asks(), 0);
  now += std::chrono::milliseconds(40);
  EXPECT_GT(duesOf100Asks(), 0);
  painter.paintNow(screen);
  EXPECT_EQ(duesOf100Asks(), 0);
  // Thirty frames a second are about 33 ms apart: 40 ms is enough for a new one, 20 ms is not.
  now += std::chrono::milliseconds(20);
  EXPECT_EQ(duesOf100Asks(), 0);
}

TEST(TerminalColours, SelectSixteenColoursWithoutBoldAndTheBlinkBit) {
  EXPECT_EQ(attributeSequence(0x07), "\x1b[0;37;40m");
  EXPECT_EQ(attributeSequence(0x1E), "\x1b[0;93;44m");
  EXPECT_EQ(attributeSequence(0x1A), "\x1b[0;92;44m");
  // The top bit of 0x8C gives blink (5), the next three bits background 0 (40), and the low four
  // bits 12, light red (91).
  EXPECT_EQ(attributeSequence(0x8C), "\x1b[0;91;40;5m");
  EXPECT_EQ(attributeSequence(0x61), "\x1b[0;34;43m");
}

TEST(TerminalPainterInTmux, AStatusScreenShowsItsGlyphsAndColours) {
  if (!testing::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  testing::TmuxSession session(MOSSWICK_SCREEN_DEMO);
  ASSERT_TRUE(session.waitFor("Searching # 1235"));
  const auto rows = testing::paneCells(session.capture());
  ASSERT_GE(rows.size(), 23u);
  // Takes rows and columns from 1, as the screen does. The size check above covers row 23, the
  // highest one asked for.
  auto at = [&](int row, int column) { return rows[row - 1][column - 1]; };
  EXPECT_EQ(at(1, 2).glyph, "\xE2\x95\x94");
  EXPECT_EQ(at(1, 2).foreground, 93);
  EXPECT_EQ(at(1, 2).background, 44);
  EXPECT_EQ(at(10, 2).glyph, "\xE2\x95\xA0");
  EXPECT_EQ(at(15, 4).glyph, "S");
  EXPECT_EQ(at(15, 4).foreground, 93);
  EXPECT_EQ(at(15, 16).glyph, "1");
  EXPECT_EQ(at(15, 16).foreground, 92);
  EXPECT_EQ(at(21, 13).glyph, "\xE2\x95\x97");
  EXPECT_EQ(at(23, 13).glyph, "\xE2\x95\xA9");
  EXPECT_EQ(at(8, 19).glyph, "\xE2\x96\xA0");
  EXPECT_EQ(at(13, 46).glyph, "\xE2\x80\xA2");
  EXPECT_EQ(at(2, 78).background, 44);
}

}  // namespace
}  // namespace mosswick
