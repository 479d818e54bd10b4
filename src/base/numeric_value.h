#pragma once

#include <string_view>

#include "base/number.h"

namespace mosswick {

// The numeric value of t as far as it forms a number, 0 when it holds none; kOverflow beyond
// the single range, kTypeMismatch for a "%" or "&" type mark that does not fit the number.
Single numericValue(std::string_view t);

}  // namespace mosswick
