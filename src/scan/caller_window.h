#pragma once

#include <array>

#include "scan/caller_record.h"
#include "scan/scan_state.h"

namespace mosswick {

// The ten most recent committed visits, oldest first.
class CallerWindow {
 public:
  static constexpr int kSlots = 10;

  // Slot k, 0 for the oldest kept visit up to 9.
  const CallerRecord& slot(int k) const {
    return slots_[static_cast<size_t>((first_ + k) % kSlots)];
  }
  CallerRecord& slot(int k) { return slots_[static_cast<size_t>((first_ + k) % kSlots)]; }
  // How many slots hold committed visits.
  int count() const { return count_; }

  // The same visits in the same order.
  bool operator==(const CallerWindow& other) const {
    if (count_ != other.count_) return false;
    for (int k = 0; k < count_; ++k) {
      if (!(slot(k) == other.slot(k))) return false;
    }
    return true;
  }

  // The slot for a new visit: the next free one, or that of the oldest visit, which is dropped.
  CallerRecord& newestSlot() {
    if (count_ == kSlots) {
      first_ = (first_ + 1) % kSlots;
    } else {
      ++count_;
    }
    return slot(count_ - 1);
  }

 private:
  // A ring: a full window drops its oldest visit by moving its start, not its records.
  std::array<CallerRecord, kSlots> slots_{};
  int first_ = 0;
  int count_ = 0;
};

// Stores the visit in progress as the newest record, dropping the oldest of a full window,
// and clears the per-visit counts of the state.
void commitVisit(CallerWindow& window, ScanState& state);

// Gives every empty text field of the ten slots its placeholder.
void fillPlaceholders(CallerWindow& window);

}  // namespace mosswick
