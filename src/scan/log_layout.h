#pragma once

#include <cstddef>

namespace mosswick::logLayout {

// Where the callers log's fields stand, in the columns of an item counted from 1: the one place
// the line scanner, the resume skip and the quick scan's survey take them from.

// The log's first item: its starting date, 8 columns from column 49.
inline constexpr int kStartingDateColumn = 49;

// A caller header: "#" at column 8, its number in the 7 columns from column 9.
inline constexpr int kHeaderMarkColumn = 8;
inline constexpr int kHeaderNumberColumn = 9;
inline constexpr size_t kHeaderNumberWidth = 7;

// A name line's fields, counted from the column of "called at ".
inline constexpr int kLogOnTimeOffset = 10;
inline constexpr int kDateOffset = 22;
inline constexpr size_t kSpeedOffset = 47;
inline constexpr size_t kSpeedWidth = 5;

// The log-off time, counted from the column of "off at ".
inline constexpr int kLogOffTimeOffset = 7;

}  // namespace mosswick::logLayout
