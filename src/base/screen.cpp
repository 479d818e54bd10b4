/*
 * Keeps a text screen in memory, with each cell write going through setCell so that only real
 * differences count as changes. Filling column 80 leaves the cursor there with wrapPending_ set,
 * and the row advances only when more is printed. Moving the cursor, clearing or ending the line
 * drops that pending wrap.
 */
#include "base/screen.h"

#include "base/error.h"
#include "base/number_text.h"

namespace mosswick {

void Screen::setCell(int row, int column, Cell value) {
  Cell& target = cells_[row - 1][column - 1];
  if (target == value) return;
  target = value;
  ++changes_;
}

void Screen::clearScreen() {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) setCell(row, column, {' ', attribute_});
  }
  row_ = 1;
  column_ = 1;
  wrapPending_ = false;
}

void Screen::placeCursor(int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) {
    raiseError(kIllegalFunctionCall, Operation::kScreen);
  }
  row_ = row;
  column_ = column;
  wrapPending_ = false;
}

void Screen::setColours(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    raiseError(kIllegalFunctionCall, Operation::kScreen);
  }
  const int blink = foreground >= 16 ? 0x80 : 0;
  // Bit 7 holds blink, so backgrounds 8 to 15 fold onto 0 to 7: foreground 20 on background 9
  // gives 0x80 | 0x10 | 0x04 = 0x94.
  attribute_ = static_cast<std::uint8_t>(blink | ((background % 8) << 4) | (foreground % 16));
}

void Screen::scrollWindow() {
  for (int row = 1; row < kWindowRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // Index row is the row below, counted from 0; going downwards reads it before it is
      // overwritten.
      setCell(row, column, cells_[row][column - 1]);
    }
  }
  for (int column = 1; column <= kColumns; ++column)
    setCell(kWindowRows, column, {' ', attribute_});
}

void Screen::lineEnd() {
  // Without this, showLine of 80 bytes from column 1 would leave a wrap pending and the next text
  // would skip a row.
  wrapPending_ = false;
  column_ = 1;
  if (row_ >= kWindowRows) {
    scrollWindow();
    row_ = kWindowRows;
  } else {
    ++row_;
  }
}

void Screen::put(std::uint8_t character) {
  if (wrapPending_) lineEnd();
  setCell(row_, column_, {character, attribute_});
  if (column_ == kColumns) {
    wrapPending_ = true;
  } else {
    ++column_;
  }
}

void Screen::showText(std::string_view t) {
  const int columnsLeft = wrapPending_ ? 0 : kColumns - column_ + 1;
  const int size = static_cast<int>(t.size());
  // Ten bytes at column 75 have 6 columns left and move down whole; from column 1 a longer text
  // wraps through put.
  if (size > columnsLeft && (column_ != 1 || wrapPending_)) lineEnd();
  if (wrapPending_ || size == 0 || size > kColumns - column_ + 1) {
    for (char c : t) put(static_cast<std::uint8_t>(c));
    return;
  }
  // The common case: the text fits in the row.
  for (int i = 0; i < size; ++i) {
    setCell(row_, column_ + i, {static_cast<std::uint8_t>(t[static_cast<size_t>(i)]), attribute_});
  }
  column_ += size;
  if (column_ > kColumns) {
    column_ = kColumns;
    wrapPending_ = true;
  }
}

void Screen::showLine(std::string_view t) {
  showText(t);
  lineEnd();
}

void Screen::showNumberLine(Single x) {
  showLine(printedNumber(x));
}

void Screen::showSpaces(int n) {
  if (n < 0) return;
  for (int i = 0; i < n % kColumns; ++i) put(' ');
}

}  // namespace mosswick
