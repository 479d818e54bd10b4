#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/number.h"
#include "scan/scan_display.h"

namespace mosswick {

// Holds what a scan would show until it is known to be the scan the run goes on with: the
// status screen writes each number and date over the last without blanking it, so what a scan
// that is given up showed would stay in cells that the scan read in its place leaves alone.
class HeldDisplay : public ScanDisplay {
 public:
  void showStartInfo(std::string_view date) override { hold(Kind::kStartInfo, 0, date); }
  void showCallerNumber(Single number) override { hold(Kind::kCallerNumber, number, {}); }
  void showLastDate(std::string_view date) override { hold(Kind::kLastDate, 0, date); }
  void showSkipProgress() override { hold(Kind::kSkipProgress, 0, {}); }
  void showSearchNumber(Single number) override { hold(Kind::kSearchNumber, number, {}); }
  void clearActivityLine() override { hold(Kind::kClearActivityLine, 0, {}); }
  void startAgain() override { hold(Kind::kStartAgain, 0, {}); }

  // Shows on `display` everything held, in its order.
  void passOn(ScanDisplay& display) const {
    for (const Shown& shown : held_) {
      switch (shown.kind) {
        case Kind::kStartInfo:
          display.showStartInfo(shown.text);
          break;
        case Kind::kCallerNumber:
          display.showCallerNumber(shown.number);
          break;
        case Kind::kLastDate:
          display.showLastDate(shown.text);
          break;
        case Kind::kSkipProgress:
          display.showSkipProgress();
          break;
        case Kind::kSearchNumber:
          display.showSearchNumber(shown.number);
          break;
        case Kind::kClearActivityLine:
          display.clearActivityLine();
          break;
        case Kind::kStartAgain:
          display.startAgain();
          break;
      }
    }
  }

 private:
  enum class Kind {
    kStartInfo,
    kCallerNumber,
    kLastDate,
    kSkipProgress,
    kSearchNumber,
    kClearActivityLine,
    kStartAgain
  };
  struct Shown {
    Kind kind;
    Single number;
    std::string text;
  };

  void hold(Kind kind, Single number, std::string_view text) {
    held_.push_back({kind, number, std::string(text)});
  }

  std::vector<Shown> held_;
};

}  // namespace mosswick
