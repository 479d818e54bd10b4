#pragma once

#include <optional>
#include <string_view>

#include "base/number.h"
#include "base/numeric_value.h"
#include "base/text.h"
#include "scan/log_layout.h"

namespace mosswick {

// The caller number of a caller header line, one with "#" at column 8: the numeric value of
// columns 9 to 15. None for any other item. The scanner and the resume skip both ask this,
// for every item of the log, so it is inline: returned through memory, the optional cost a
// stalled load an item.
inline std::optional<Single> callerHeaderNumber(std::string_view item) {
  using namespace logLayout;
  if (length(item) < kHeaderMarkColumn || item[kHeaderMarkColumn - 1] != '#') return std::nullopt;
  return numericValue(substring(item, kHeaderNumberColumn, static_cast<int>(kHeaderNumberWidth)));
}

}  // namespace mosswick
