#pragma once

#include <string_view>

#include "scan/caller_record.h"
#include "scan/passing_display.h"

namespace mosswick {

// Passes every report on, noting whether a date as wide as the date field was shown: the
// last-date line is written over without being blanked, so only such a date leaves it as every
// date before it would have. Notes too whether any report came after the first date shown.
class DateWidthWatch : public PassingDisplay {
 public:
  using PassingDisplay::PassingDisplay;

  bool dateShown = false;
  bool fullDateShown = false;
  bool reportAfterFirstDate = false;

 private:
  void noteReport() override { reportAfterFirstDate = reportAfterFirstDate || dateShown; }
  void noteLastDate(std::string_view date) override {
    dateShown = true;
    fullDateShown = fullDateShown || date.size() == static_cast<size_t>(kTimeWidth);
  }
};

}  // namespace mosswick
