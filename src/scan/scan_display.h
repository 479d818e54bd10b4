#pragma once

#include <string_view>

#include "base/number.h"

namespace mosswick {

// What the scanner and the resume skip report to the status screen while the log is read.
class ScanDisplay {
 public:
  virtual ~ScanDisplay() = default;
  // The starting date taken from the log's first item.
  virtual void showStartInfo(std::string_view startingDate) = 0;
  // The caller number of a header line, with the clock.
  virtual void showCallerNumber(Single callerNumber) = 0;
  // A visit's date that differs from the one last seen.
  virtual void showLastDate(std::string_view date) = 0;
  // The clock box, for every item the resume skip reads.
  virtual void showSkipProgress() = 0;
  // The caller number the resume skip has reached short of its target.
  virtual void showSearchNumber(Single callerNumber) = 0;
  // Blanks the activity line.
  virtual void clearActivityLine() = 0;
  // The log is read again from its start: the status screen is drawn again as first, on the
  // screen's own colours.
  virtual void startAgain() = 0;
};

}  // namespace mosswick
