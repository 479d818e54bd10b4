#pragma once

#include <optional>
#include <string_view>

#include "base/number.h"

namespace mosswick {

// The caller number of a caller header line, one with "#" at column 8: the numeric value of
// columns 9 to 15. None for any other item. The scanner and the resume skip both ask this.
std::optional<Single> callerHeaderNumber(std::string_view item);

}  // namespace mosswick
