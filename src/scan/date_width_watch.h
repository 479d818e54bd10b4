#pragma once

#include <string_view>

#include "base/number.h"
#include "scan/caller_record.h"
#include "scan/scan_display.h"

namespace mosswick {

// Passes every report on, noting whether a date as wide as the date field was shown: the
// last-date line is written over without being blanked, so only such a date leaves it as every
// date before it would have. Notes too whether any report came after the first date shown.
class DateWidthWatch : public ScanDisplay {
 public:
  explicit DateWidthWatch(ScanDisplay& display) : display_(display) {}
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
    dateShown = true;
    fullDateShown = fullDateShown || date.size() == static_cast<size_t>(kTimeWidth);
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

  bool dateShown = false;
  bool fullDateShown = false;
  bool reportAfterFirstDate = false;

 private:
  void noteReport() { reportAfterFirstDate = reportAfterFirstDate || dateShown; }

  ScanDisplay& display_;
};

}  // namespace mosswick
