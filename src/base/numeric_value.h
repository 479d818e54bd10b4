#pragma once

#include <cstdint>
#include <string_view>

#include "base/number.h"

namespace mosswick {

// Only the first 18 significant digits of a number count; further digits only scale it.
inline constexpr int kCountedDigits = 18;

// The numeric value of a text that is not digits and blanks alone, or has over 18 digits.
Single numericValueOfAnyForm(std::string_view t);

// The numeric value of t as far as it forms a number, 0 when it holds none; kOverflow beyond
// the single range, kTypeMismatch for a "%" or "&" type mark that does not fit the number.
// Digits and blanks alone, the form of the log's caller numbers and speeds, are read here
// inline: the scan reads two for every visit.
inline Single numericValue(std::string_view t) {
  std::uint64_t value = 0;
  int digits = 0;
  for (const char c : t) {
    if (c >= '0' && c <= '9') {
      digits += (value != 0 || c != '0') ? 1 : 0;
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
    } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
      return numericValueOfAnyForm(t);
    }
  }
  if (digits > kCountedDigits) return numericValueOfAnyForm(t);
  return static_cast<Single>(static_cast<double>(value));
}

}  // namespace mosswick
