#pragma once

#include <array>
#include <cstdint>

#include "base/number.h"
#include "scan/number_fields.h"
#include "scan/scan_display.h"

namespace mosswick {

// A caller number the scan showed, read or as the field of a number the host writes (numberOf),
// with its text's length and where its "#" stands.
struct ShownNumber {
  Single number;
  int length;
  std::uint64_t field;
  std::uint64_t at;
  Single value() const { return numberOf(number, field); }
};

// The caller numbers shown past the skip, as the activity line keeps them: each is written over
// the one before without blanking it, so the cells of a longer number stay beside a shorter one.
// The last number of each text's length (a number's text is at most 14 bytes) is kept, and
// those that no later one as long covers are shown again before the scan of the log's end, so
// that the line ends as the plain scan leaves it: a store for each header, where keeping the
// numbers no later one covers, one after another, needs a search.
class ShownNumbers {
 public:
  // Notes a number shown; only one that may be taken back is noted as the last.
  void note(const ShownNumber& shown, bool mayBeTakenBack);
  // Forgets every number: the line was blanked, or shows what the scan item by item showed.
  void clear() { kept_.lengths = 0; }
  // Keeps what is noted as a block's survey begins.
  void beginBlock();
  // Goes back to what was noted as the block's survey began.
  void backToTheBlocksStart() {
    kept_ = keptBefore_;
    lastNoted_ = lastNotedBefore_;
  }
  // Goes back to the numbers as the last block's survey began, without the last one noted
  // before it when that stands at or after boundaryAt; false when another one there stays.
  bool takeBackFrom(std::uint64_t boundaryAt);
  // Shows the numbers no later one covers, in their order: the last of each length that is
  // later than every longer one.
  void showUncovered(ScanDisplay& display) const;

 private:
  struct LastOfEachLength {
    std::array<ShownNumber, 16> ofLength{};
    std::uint32_t lengths = 0;
    bool has(int length) const { return (lengths & (std::uint32_t{1} << length)) != 0; }
  };
  // How to take the last number noted back: its length, and the one of that length it replaced.
  struct Noted {
    int length = -1;
    bool hadOne = false;
    ShownNumber replaced{};
  };

  LastOfEachLength kept_;
  Noted lastNoted_;
  // The same as the last block's survey began.
  LastOfEachLength keptBefore_;
  Noted lastNotedBefore_;
};

// In the header: the survey notes one for every caller header, where a call costs as much as
// the rest of the note.
inline void ShownNumbers::note(const ShownNumber& shown, bool mayBeTakenBack) {
  ShownNumber& last = kept_.ofLength[static_cast<size_t>(shown.length)];
  if (mayBeTakenBack) lastNoted_ = {shown.length, kept_.has(shown.length), last};
  last = shown;
  kept_.lengths |= std::uint32_t{1} << shown.length;
}

}  // namespace mosswick
