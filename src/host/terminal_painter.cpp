/*
 * Turns the in-memory screen into terminal sequences, sending only what differs from the copy kept
 * of the cells last sent. The first paint clears the terminal and sends every cell of the painted
 * rows; later ones compare against that copy. Each paint is built as one string and written at
 * once, with the cursor hidden while cells change. Painting itself has no rate limit: callers ask
 * frameDue first when they want one.
 */
#include "host/terminal_painter.h"

#include "host/cp437_glyphs.h"

namespace mosswick {
namespace {

constexpr auto kFrameInterval = std::chrono::milliseconds(33);
constexpr int kCallsPerClockReading = 64;

// The text screen numbers its colours blue-first, ANSI red-first.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void moveTo(int row, int column, std::string& out) {
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

}  // namespace

std::string attributeSequence(std::uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  // Attribute 0x1E has foreground 14 and background 1, giving 90 + 3 and 40 + 4: the sequence
  // ESC[0;93;44m. The leading 0 ends a blink left by the attribute before.
  const int foregroundCode = (foreground < 8 ? 30 : 90) + kAnsiColour[foreground % 8];
  std::string sequence = "\x1b[0;" + std::to_string(foregroundCode) + ";" +
                         std::to_string(40 + kAnsiColour[background]);
  if (attribute & 0x80) sequence += ";5";
  return sequence + "m";
}

void TerminalPainter::selectAttribute(std::uint8_t attribute, std::string& out) {
  if (attributeShown_ == attribute) return;
  out += attributeSequence(attribute);
  attributeShown_ = attribute;
}

void TerminalPainter::paintCells(const Screen& screen, std::string& out) {
  for (int row = 1; row <= rows_; ++row) {
    // Column 0 matches no cell, so the first cell sent in a row gets a cursor move; neighbours
    // after it need none.
    int nextColumn = 0;
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& cell = screen.cell(row, column);
      Cell& shown = shown_[row - 1][column - 1];
      if (cleared_ && cell == shown) continue;
      if (column != nextColumn) moveTo(row, column, out);
      selectAttribute(cell.attribute, out);
      out += glyphOf(cell.character);
      shown = cell;
      // The terminal's cursor stays in the last column after it is written there.
      nextColumn = column == Screen::kColumns ? 0 : column + 1;
    }
  }
}

void TerminalPainter::paintNow(const Screen& screen) {
  std::string out;
  if (!cleared_) out += "\x1b[0m\x1b[H\x1b[2J";
  out += "\x1b[?25l";
  paintCells(screen, out);
  cleared_ = true;
  moveTo(screen.cursorRow(), screen.cursorColumn(), out);
  selectAttribute(screen.attribute(), out);
  out += "\x1b[?25h";
  write_(out);
  lastPaint_ = now_();
}

bool TerminalPainter::frameDue() {
  // A busy log reports millions of times a second; the clock is read for a few.
  if (++callsSinceClock_ < kCallsPerClockReading) return false;
  callsSinceClock_ = 0;
  return now_() - lastPaint_ >= kFrameInterval;
}

void TerminalPainter::release() {
  write_("\x1b[0m\x1b[?25h");
  // No attribute equals -1, so a later paint selects its colours afresh after this reset.
  attributeShown_ = -1;
}

}  // namespace mosswick
