#pragma once

#include <string_view>

#include "base/number.h"
#include "scan/scan_display.h"

namespace mosswick {

// Passes every report on, noting whether the last one came from the scan of a block's last
// bytes that only brings the display up to date: that scan's first state is not the log's, so
// it may show a date the plain scan does not show there, and the cursor stands where the last
// report left it.
class LastReportWatch : public ScanDisplay {
 public:
  explicit LastReportWatch(ScanDisplay& display) : display_(display) {}
  void showStartInfo(std::string_view date) override {
    note();
    display_.showStartInfo(date);
  }
  void showCallerNumber(Single number) override {
    note();
    display_.showCallerNumber(number);
  }
  void showLastDate(std::string_view date) override {
    note();
    display_.showLastDate(date);
  }
  void showSkipProgress() override {
    note();
    display_.showSkipProgress();
  }
  void showSearchNumber(Single number) override {
    note();
    display_.showSearchNumber(number);
  }
  void clearActivityLine() override {
    note();
    display_.clearActivityLine();
  }
  void startAgain() override {
    note();
    display_.startAgain();
  }

  bool bringingUpToDate = false;
  bool lastBroughtUpToDate = false;

 private:
  void note() { lastBroughtUpToDate = bringingUpToDate; }

  ScanDisplay& display_;
};

}  // namespace mosswick
