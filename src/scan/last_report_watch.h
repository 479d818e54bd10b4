#pragma once

#include "scan/passing_display.h"

namespace mosswick {

// Passes every report on, noting whether the last one came from the scan of a block's last
// bytes that only brings the display up to date: that scan's first state is not the log's, so
// it may show a date the plain scan does not show there, and the cursor stands where the last
// report left it.
class LastReportWatch : public PassingDisplay {
 public:
  using PassingDisplay::PassingDisplay;

  bool bringingUpToDate = false;
  bool lastBroughtUpToDate = false;

 private:
  void noteReport() override { lastBroughtUpToDate = bringingUpToDate; }
};

}  // namespace mosswick
