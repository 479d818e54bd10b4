#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/number.h"
#include "base/short_text.h"
#include "run/screen_painter.h"
#include "run/status_screen.h"
#include "scan/caller_record.h"
#include "scan/scan_display.h"

namespace mosswick {

// Takes the scanner's reports as values and draws them on the status screen only when the
// painter paints. The scan reports millions of values a second and a terminal shows some
// thirty screens, so a report keeps only what a later report does not cover: a report whose
// cells a later one writes over entirely is dropped. Replaying what is kept through the
// status screen, in order, gives the cells, colours and cursor that drawing every report at
// once would give (the clock is read when it is drawn). Without a painter nothing is kept.
class PaintingDisplay : public ScanDisplay {
 public:
  PaintingDisplay(StatusScreen& status, const Screen& screen, ScreenPainter* painter)
      : status_(status), screen_(screen), painter_(painter) {}

  void showStartInfo(std::string_view startingDate) override;
  void showCallerNumber(Single callerNumber) override;
  void showLastDate(std::string_view date) override;
  void showSkipProgress() override;
  void showSearchNumber(Single callerNumber) override;
  void clearActivityLine() override;
  // Drawn at once, painter or not, as the status screen was first drawn.
  void startAgain() override;

  // Draws what was reported and paints it, now.
  void paintNow();

 private:
  // Draws every report kept on the status screen.
  void flush();
  enum class Kind : std::uint8_t { kCallerNumber, kLastDate, kSkipProgress, kSearchNumber };
  // The cells of one row that a report writes: columns first to last.
  struct Span {
    std::int8_t row = 0;
    std::int8_t first = 0;
    std::int8_t last = -1;
    bool operator==(const Span&) const = default;
  };
  struct Report {
    Kind kind;
    Single number = 0;
    ShortText<kTimeWidth> date;
    std::array<Span, 3> spans{};
  };

  void keep(const Report& report);
  static bool covers(const Report& later, const Report& earlier);
  void draw(const Report& report);
  void paintIfChanged();

  static constexpr size_t kMostKept = 16;
  StatusScreen& status_;
  const Screen& screen_;
  ScreenPainter* painter_;
  std::array<Report, kMostKept> kept_{};
  size_t keptCount_ = 0;
  std::uint64_t changesPainted_ = ~std::uint64_t{0};
};

}  // namespace mosswick
