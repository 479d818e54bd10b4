#pragma once

namespace mosswick {

// Every number the program stores is an IEEE single, as the host's own programs store them.
using Single = float;

// Intermediate results inside one expression keep a 64-bit mantissa.
using Extended = long double;

// Rounds an intermediate result to single as it is stored; kOverflow beyond the single range.
Single toSingle(Extended value);
Single toSingle(double value);

// The whole-number argument of a single: nearest, ties to even; kOverflow outside -32768..32767.
int wholeNumber(Extended value);

// Raises kOverflow for a number.
[[noreturn]] void numberOverflow();

// A whole-number argument computed in whole numbers; kOverflow outside -32768..32767. Inline,
// as the scan computes the columns of every name line with it.
inline int checkedWholeNumber(long value) {
  if (value < -32768 || value > 32767) numberOverflow();
  return static_cast<int>(value);
}

// The largest whole number not greater than x.
Single floorOf(Single x);

// a / b held with a 64-bit mantissa; kDivisionByZero when b is 0.
Extended divide(Extended a, Extended b);

}  // namespace mosswick
