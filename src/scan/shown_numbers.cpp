/*
 * Rolls the kept caller numbers back to a block's start and shows again those still visible on the
 * line. beginBlock saves the state, and takeBackFrom works from that saved copy, so beginBlock has
 * to come first.
 */
#include "scan/shown_numbers.h"

namespace mosswick {

void ShownNumbers::beginBlock() {
  keptBefore_ = kept_;
  lastNotedBefore_ = lastNoted_;
}

bool ShownNumbers::takeBackFrom(std::uint64_t boundaryAt) {
  kept_ = keptBefore_;
  // Only the last number noted can stand at or after the boundary: that of the item there.
  const Noted& noted = lastNotedBefore_;
  if (noted.length >= 0 && kept_.has(noted.length)) {
    ShownNumber& last = kept_.ofLength[static_cast<size_t>(noted.length)];
    if (last.at >= boundaryAt) {
      if (noted.hadOne) {
        last = noted.replaced;
      } else {
        kept_.lengths &= ~(std::uint32_t{1} << noted.length);
      }
    }
  }
  // kept_ has already been rolled back when this loop returns false.
  for (int length = 0; length < 16; ++length) {
    if (kept_.has(length) && kept_.ofLength[static_cast<size_t>(length)].at >= boundaryAt) {
      return false;
    }
  }
  return true;
}

void ShownNumbers::showUncovered(ScanDisplay& display) const {
  std::uint64_t latestLonger = 0;
  bool anyLonger = false;
  for (int length = 15; length >= 0; --length) {
    if (!kept_.has(length)) continue;
    const ShownNumber& s = kept_.ofLength[static_cast<size_t>(length)];
    // With length 7 at 50, length 6 at 40 and length 5 at 60, the 7 and the 5 are shown and the 6
    // is skipped as covered.
    if (anyLonger && s.at <= latestLonger) continue;
    display.showCallerNumber(s.value());
    latestLonger = s.at;
    anyLonger = true;
  }
}

}  // namespace mosswick
