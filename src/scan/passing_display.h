#pragma once

#include <string_view>

#include "base/number.h"
#include "scan/scan_display.h"

namespace mosswick {

// Passes every report on to another display, after noting it, for the watches that note what
// a scan shows without changing it.
class PassingDisplay : public ScanDisplay {
 public:
  explicit PassingDisplay(ScanDisplay& display) : display_(display) {}
  void showStartInfo(std::string_view date) override {
    noteReport();
    display_.showStartInfo(date);
  }
  void showCallerNumber(Single number) override {
    noteReport();
    display_.showCallerNumber(number);
  }
  void showLastDate(std::string_view date) override {
    noteReport();
    noteLastDate(date);
    display_.showLastDate(date);
  }
  void showSkipProgress() override {
    noteReport();
    display_.showSkipProgress();
  }
  void showSearchNumber(Single number) override {
    noteReport();
    display_.showSearchNumber(number);
  }
  void clearActivityLine() override {
    noteReport();
    display_.clearActivityLine();
  }
  void startAgain() override {
    noteReport();
    display_.startAgain();
  }

 protected:
  // Before every report.
  virtual void noteReport() = 0;
  // Before a last date is passed on, after noteReport.
  virtual void noteLastDate(std::string_view /*date*/) {}

 private:
  ScanDisplay& display_;
};

}  // namespace mosswick
