#pragma once

#include <cstddef>
#include <string_view>

#include "base/number.h"
#include "scan/caller_window.h"
#include "scan/scan_display.h"
#include "scan/scan_state.h"

namespace mosswick {

// The first byte after the item end at `end`: past a comma, or a carriage return and the line
// feed after it.
size_t afterEnd(std::string_view bytes, size_t end);

// The first item end from `from` on, or the bytes' size.
size_t firstEnd(std::string_view bytes, size_t from);

// Scans every item of bytes in memory as the plain scan does, from the state and window given;
// false when an error other than the bytes' end ends it.
bool scanItems(std::string_view bytes, Single sysopSpeed, ScanState& state, CallerWindow& window,
               ScanDisplay& display);

// Scans the items after the first item end in `bytes` twice, from two states that differ in
// every field. When both end the same way and with a full window, that is the end the scan of
// everything before and of these bytes has, whatever came before: every field of the state and
// the window is a copy, or a count from a commit on, of what the items after the boundary gave.
// The dates shown are watched too, as the last-date line is written over without blanking: a
// date as wide as the field must be among them, and a report must come after the first.
// Gives that end when it is settled so. The scan begins with the last bytes, and takes more
// only where they do not settle the end, up to the last `longest` bytes.
bool settleFromFirstBoundary(std::string_view bytes, Single sysopSpeed, ScanState& state,
                             CallerWindow& window, ScanDisplay& display,
                             size_t longest = std::string_view::npos);

// The last bytes a settling scan begins with.
inline constexpr size_t kSettledTail = size_t{16} * 1024;

}  // namespace mosswick
