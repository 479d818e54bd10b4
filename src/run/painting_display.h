#pragma once

#include "run/screen_painter.h"
#include "scan/scan_display.h"

namespace mosswick {

// Passes the scanner's reports to the status screen and lets the painter draw what changed.
class PaintingDisplay : public ScanDisplay {
 public:
  PaintingDisplay(ScanDisplay& screenDisplay, const Screen& screen, ScreenPainter* painter)
      : display_(screenDisplay), screen_(screen), painter_(painter) {}

  void showStartInfo(std::string_view startingDate) override {
    display_.showStartInfo(startingDate);
    paintSoon();
  }
  void showCallerNumber(Single callerNumber) override {
    display_.showCallerNumber(callerNumber);
    paintSoon();
  }
  void showLastDate(std::string_view date) override {
    display_.showLastDate(date);
    paintSoon();
  }
  void showSkipProgress() override {
    display_.showSkipProgress();
    paintSoon();
  }
  void showSearchNumber(Single callerNumber) override {
    display_.showSearchNumber(callerNumber);
    paintSoon();
  }
  void clearActivityLine() override {
    display_.clearActivityLine();
    paintSoon();
  }

 private:
  void paintSoon() {
    if (painter_ != nullptr) painter_->paintSoon(screen_);
  }

  ScanDisplay& display_;
  const Screen& screen_;
  ScreenPainter* painter_;
};

}  // namespace mosswick
