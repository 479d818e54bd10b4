/*
 * Narrows intermediate results to singles or whole numbers, raising an error where the result
 * would be an infinity, a NaN or out of range.
 */
#include "base/number.h"

#include <cmath>

#include "base/error.h"

namespace mosswick {

Single toSingle(Extended value) {
  const Single stored = static_cast<Single>(value);
  if (std::isinf(stored) || std::isnan(stored)) raiseError(kOverflow, Operation::kNumber);
  return stored;
}

Single toSingle(double value) {
  const Single stored = static_cast<Single>(value);
  if (std::isinf(stored) || std::isnan(stored)) raiseError(kOverflow, Operation::kNumber);
  return stored;
}

int wholeNumber(Extended value) {
  const Extended rounded = std::nearbyint(value);
  // The negated test also catches a NaN, which fails both comparisons; 32767.5 rounds to the even
  // 32768 and raises.
  if (!(rounded >= -32768.0L && rounded <= 32767.0L)) raiseError(kOverflow, Operation::kNumber);
  return static_cast<int>(rounded);
}

void numberOverflow() {
  raiseError(kOverflow, Operation::kNumber);
}

Single floorOf(Single x) {
  return std::floor(x);
}

Extended divide(Extended a, Extended b) {
  if (b == 0) raiseError(kDivisionByZero, Operation::kNumber);
  return a / b;
}

}  // namespace mosswick
