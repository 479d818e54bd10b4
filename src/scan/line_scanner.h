#pragma once

#include <string_view>

#include "base/number.h"
#include "scan/caller_window.h"
#include "scan/scan_display.h"
#include "scan/scan_state.h"

namespace mosswick {

// Takes the starting date from the log's first item, columns 49 to 56, and shows it.
void startInfo(std::string_view firstItem, ScanDisplay& display);

// Recognises the lines of a visit by fixed columns and keywords and commits each visit
// at its log-off line.
class LineScanner {
 public:
  LineScanner(ScanState& state, CallerWindow& window, Single sysopSpeed, ScanDisplay& display)
      : state_(state), window_(window), sysopSpeed_(sysopSpeed), display_(display) {}

  // Classifies one item of the log (any but the first) and updates the visit in progress.
  void scanLine(std::string_view item);

 private:
  // Takes a caller header; false for an item that no further test is made on.
  bool takeHeader(std::string_view item);
  void scanKeywords(std::string_view item);
  void takeNameLine(std::string_view item, int column);
  void takeLogOff(std::string_view item, int column);

  ScanState& state_;
  CallerWindow& window_;
  Single sysopSpeed_;
  ScanDisplay& display_;
};

}  // namespace mosswick
