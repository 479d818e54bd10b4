#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "run/screen_painter.h"

namespace mosswick {

// Draws the in-memory screen on a terminal with cursor addressing and SGR colours, sending
// only the cells that changed since the last draw and at most about thirty draws a second.
class TerminalPainter : public ScreenPainter {
 public:
  using Writer = std::function<void(std::string_view)>;
  using Moment = std::chrono::steady_clock::time_point;
  using Now = std::function<Moment()>;

  // No output reaches the screen's row 24 and it never scrolls, so a terminal of 24 rows shows
  // all of it but the cursor's row under a last line ending in row 24, which none does.
  static constexpr int kFewestRows = Screen::kRows - 1;

  // Paints the screen's first `rows` rows, the terminal's, at least kFewestRows.
  explicit TerminalPainter(Writer write, Now now = std::chrono::steady_clock::now,
                           int rows = Screen::kRows)
      : write_(std::move(write)), now_(std::move(now)), rows_(std::min(rows, Screen::kRows)) {}

  bool frameDue() override;
  void paintNow(const Screen& screen) override;
  void release() override;

 private:
  void paintCells(const Screen& screen, std::string& out);
  void selectAttribute(std::uint8_t attribute, std::string& out);

  Writer write_;
  Now now_;
  int rows_;
  std::array<std::array<Cell, Screen::kColumns>, Screen::kRows> shown_{};
  bool cleared_ = false;
  int attributeShown_ = -1;
  Moment lastPaint_{};
  int callsSinceClock_ = 0;
};

// The SGR sequence that selects a text-screen attribute: 16 foreground colours without bold,
// 8 background colours, and blinking.
std::string attributeSequence(std::uint8_t attribute);

}  // namespace mosswick
