#pragma once

#include "base/number.h"
#include "base/text.h"

namespace mosswick {

// The number text of x: a sign position, then at most 7 significant digits in fixed or
// scientific form, never a leading "0" before the point and never a trailing space.
Text numberText(Single x);

// What printing a number writes: the number text and exactly one space.
Text printedNumber(Single x);

}  // namespace mosswick
