#include "run/painting_display.h"

#include <cmath>

#include "base/number_text.h"

namespace mosswick {
namespace {

// The length of the number text of x without building it for the common whole numbers.
int numberTextLength(Single x) {
  const float magnitude = std::fabs(x);
  // A cast, not floor, which is a library call: this runs for every caller header.
  if (magnitude < 1e7f && static_cast<float>(static_cast<int>(x)) == x) {
    int digits = 1;
    for (float power = 10; digits < 7 && magnitude >= power; power *= 10) ++digits;
    return 1 + digits;
  }
  return static_cast<int>(numberText(x).size());
}

}  // namespace

void PaintingDisplay::showStartInfo(std::string_view startingDate) {
  if (painter_ == nullptr) return;
  flush();
  status_.showStartInfo(startingDate);
}

void PaintingDisplay::startAgain() {
  flush();
  status_.startAgain();
}

void PaintingDisplay::clearActivityLine() {
  if (painter_ == nullptr) return;
  flush();
  status_.clearActivityLine();
}

// The spans follow the status screen's layout: the clock line at row 22 from column 4, the
// activity line at row 15 from column 4, the last date at row 13 from column 33, and the
// clock box on rows 21 to 23.
void PaintingDisplay::showCallerNumber(Single callerNumber) {
  if (painter_ == nullptr) return;
  const int length = 9 + numberTextLength(callerNumber);
  keep({Kind::kCallerNumber,
        callerNumber,
        {},
        {{{22, 4, 13}, {15, 4, static_cast<std::int8_t>(3 + length)}, {}}}});
}

void PaintingDisplay::showLastDate(std::string_view date) {
  if (painter_ == nullptr) return;
  keep({Kind::kLastDate, 0, date, {{{13, 33, static_cast<std::int8_t>(43 + date.size())}}}});
}

void PaintingDisplay::showSkipProgress() {
  if (painter_ == nullptr) return;
  keep({Kind::kSkipProgress, 0, {}, {{{21, 2, 13}, {22, 4, 13}, {23, 13, 13}}}});
}

void PaintingDisplay::showSearchNumber(Single callerNumber) {
  if (painter_ == nullptr) return;
  const int length = 12 + numberTextLength(callerNumber);
  keep({Kind::kSearchNumber,
        callerNumber,
        {},
        {{{15, 4, static_cast<std::int8_t>(3 + length)}, {}, {}}}});
}

bool PaintingDisplay::covers(const Report& later, const Report& earlier) {
  for (const Span& written : earlier.spans) {
    if (written.row == 0) continue;
    bool covered = false;
    for (const Span& over : later.spans) {
      covered = covered || (over.row == written.row && over.first <= written.first &&
                            over.last >= written.last);
    }
    if (!covered) return false;
  }
  return true;
}

void PaintingDisplay::keep(const Report& report) {
  // The common case, a report like the last one and over the same cells, takes its place:
  // whatever the last one did not cover, this one does not either.
  if (keptCount_ > 0 && kept_[keptCount_ - 1].kind == report.kind &&
      kept_[keptCount_ - 1].spans == report.spans) {
    kept_[keptCount_ - 1] = report;
    if (painter_->frameDue()) paintIfChanged();
    return;
  }
  size_t kept = 0;
  for (size_t i = 0; i < keptCount_; ++i) {
    if (!covers(report, kept_[i])) kept_[kept++] = kept_[i];
  }
  keptCount_ = kept;
  if (keptCount_ == kMostKept) flush();
  kept_[keptCount_++] = report;
  if (painter_->frameDue()) paintIfChanged();
}

void PaintingDisplay::draw(const Report& report) {
  switch (report.kind) {
    case Kind::kCallerNumber:
      status_.showCallerNumber(report.number);
      return;
    case Kind::kLastDate:
      status_.showLastDate(report.date);
      return;
    case Kind::kSkipProgress:
      status_.showSkipProgress();
      return;
    case Kind::kSearchNumber:
      status_.showSearchNumber(report.number);
      return;
  }
}

void PaintingDisplay::flush() {
  for (size_t i = 0; i < keptCount_; ++i) draw(kept_[i]);
  keptCount_ = 0;
}

void PaintingDisplay::paintNow() {
  if (painter_ == nullptr) return;
  flush();
  painter_->paintNow(screen_);
}

void PaintingDisplay::paintIfChanged() {
  flush();
  if (screen_.changes() != changesPainted_) painter_->paintNow(screen_);
  changesPainted_ = screen_.changes();
}

}  // namespace mosswick
