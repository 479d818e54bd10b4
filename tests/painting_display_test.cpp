/*
 * Compares a display that puts off drawing with a status screen that draws each report at once.
 * Both get the same random reports and share one clock, and a painter compares the two screens
 * whenever the display paints. A second test checks that a display without a painter leaves its
 * screen untouched.
 */
#include "run/painting_display.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/fixed_clock.h"

namespace mosswick {
namespace {

// A painter that, whenever the display paints, compares the screen it is given with the
// screen that drew every report at once, and moves the clock on between paints.
class ComparingPainter : public ScreenPainter {
 public:
  ComparingPainter(const Screen& eager, testing::FixedClock& clock, std::mt19937& random)
      : eager_(eager), clock_(clock), random_(random) {}

  // Makes a frame due about once in seven calls, so differing numbers of reports collect between
  // paints.
  bool frameDue() override { return random_() % 7 == 0; }
  void paintNow(const Screen& lazy) override {
    ++paints;
    for (int row = 1; row <= Screen::kRows; ++row) {
      for (int column = 1; column <= Screen::kColumns; ++column) {
        // A failed ASSERT returns only from this method, which is why the test loop looks for a
        // fatal failure itself.
        ASSERT_EQ(lazy.cell(row, column), eager_.cell(row, column))
            << "paint " << paints << " row " << row << " column " << column;
      }
    }
    ASSERT_EQ(lazy.cursorRow(), eager_.cursorRow()) << "paint " << paints;
    ASSERT_EQ(lazy.cursorColumn(), eager_.cursorColumn()) << "paint " << paints;
    ASSERT_EQ(lazy.attribute(), eager_.attribute()) << "paint " << paints;
    // The clock moves only after the comparison. Moved earlier, it could give the two screens
    // different times for the same report.
    clock_.set({21, static_cast<int>(random_() % 60), static_cast<int>(random_() % 60),
                static_cast<int>(random_() % 100)});
  }
  void release() override {}

  int paints = 0;

 private:
  const Screen& eager_;
  testing::FixedClock& clock_;
  std::mt19937& random_;
};

TEST(PaintingDisplay, EveryPaintShowsWhatDrawingEveryReportAtOnceShows) {
  std::mt19937 random(14);
  testing::FixedClock clock;
  Screen eagerScreen;
  Screen lazyScreen;
  StatusScreen eager(eagerScreen, clock);
  StatusScreen lazyStatus(lazyScreen, clock);
  ComparingPainter painter(eagerScreen, clock, random);
  PaintingDisplay lazy(lazyStatus, lazyScreen, &painter);
  eager.drawStatusScreen();
  lazyStatus.drawStatusScreen();
  const Single numbers[] = {0, 5, 9, 10, 99, 100, 1234, 999999, 1234567, 12345678, -3, 1.5f, 1e20f};
  const char* dates[] = {"03-15-94", "03-16-94", "", "3-1", "12-31-99"};
  // Each report goes to the eager screen first, because the lazy call may paint at once and the
  // painter then expects the eager screen to hold that report already.
  for (int step = 0; step < 20000; ++step) {
    const Single number = numbers[random() % std::size(numbers)];
    const char* date = dates[random() % std::size(dates)];
    switch (random() % 20) {
      case 0:
        eager.showStartInfo(date);
        lazy.showStartInfo(date);
        break;
      case 1:
        eager.clearActivityLine();
        lazy.clearActivityLine();
        break;
      case 2:
      case 3:
      case 4:
        eager.showLastDate(date);
        lazy.showLastDate(date);
        break;
      case 5:
      case 6:
      case 7:
      case 8:
        eager.showSkipProgress();
        lazy.showSkipProgress();
        break;
      case 9:
      case 10:
      case 11:
      case 12:
        eager.showSearchNumber(number);
        lazy.showSearchNumber(number);
        break;
      default:
        eager.showCallerNumber(number);
        lazy.showCallerNumber(number);
        break;
    }
    if (::testing::Test::HasFatalFailure()) return;
  }
  // Compares the reports still waiting after the last step; the count below then proves that the
  // painter really ran often.
  lazy.paintNow();
  EXPECT_GT(painter.paints, 1000);
}

TEST(PaintingDisplay, WithoutAPainterNothingIsDrawn) {
  testing::FixedClock clock;
  Screen screen;
  StatusScreen status(screen, clock);
  PaintingDisplay display(status, screen, nullptr);
  // Taken after the objects are built, so only changes caused by the display calls would show.
  const std::uint64_t before = screen.changes();
  display.showStartInfo("03-15-94");
  display.showCallerNumber(1234);
  display.showLastDate("03-15-94");
  display.showSkipProgress();
  display.showSearchNumber(12);
  display.clearActivityLine();
  display.paintNow();
  EXPECT_EQ(screen.changes(), before);
}

}  // namespace
}  // namespace mosswick
