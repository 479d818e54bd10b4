#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/number.h"

namespace mosswick {

// One character cell: a code page 437 byte and its colour attribute.
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

// The 80 x 25 colour text screen in memory: rows 1 to 24 form the text window that
// scrolls, row 25 lies outside it; rows and columns count from 1.
class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kWindowRows = 24;

  // Fills every row with spaces in the current attribute; cursor to row 1, column 1.
  void clearScreen();
  // Rows 1 to 25, columns 1 to 80; kIllegalFunctionCall otherwise.
  void placeCursor(int row, int column);
  // Foreground 0 to 31 (16 and up blink), background 0 to 15; kIllegalFunctionCall otherwise.
  void setColours(int foreground, int background);
  // Prints t at the cursor, after a line end when it does not fit in the rest of the row.
  void showText(std::string_view t);
  void showLine(std::string_view t);
  // Prints the printed number of x and a line end.
  void showNumberLine(Single x);
  // Prints n modulo 80 spaces; none for n below 0.
  void showSpaces(int n);
  // Moves to column 1 of the next row, scrolling the text window from row 24 and from row 25.
  void lineEnd();

  const Cell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  std::uint8_t attribute() const { return attribute_; }
  // Counts every change of a cell, so that a painter can tell when there is something to draw.
  std::uint64_t changes() const { return changes_; }

 private:
  void put(std::uint8_t character);
  void setCell(int row, int column, Cell value);
  void scrollWindow();

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  std::uint64_t changes_ = 0;
  int row_ = 1;
  int column_ = 1;
  bool wrapPending_ = false;
  std::uint8_t attribute_ = 0x07;
};

}  // namespace mosswick
