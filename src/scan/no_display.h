#pragma once

#include <string_view>

#include "base/number.h"
#include "scan/scan_display.h"

namespace mosswick {

// A display for a scan whose reports nobody sees.
class NoDisplay : public ScanDisplay {
 public:
  void showStartInfo(std::string_view) override {}
  void showCallerNumber(Single) override {}
  void showLastDate(std::string_view) override {}
  void showSkipProgress() override {}
  void showSearchNumber(Single) override {}
  void clearActivityLine() override {}
  void startAgain() override {}
};

}  // namespace mosswick
