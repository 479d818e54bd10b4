#include "base/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace mosswick {
namespace {

constexpr int kSignificantDigits = 7;

// The digits of |x| rounded to seven significant digits, trailing zeros dropped, and P,
// the number of digits that stand before the decimal point.
struct DecimalDigits {
  std::string digits;
  int pointPosition = 0;
};

// Rounds the 16-digit expansion of |x| by its 8th digit, so halfway cases follow that expansion.
DecimalDigits roundedDigits(Single x) {
  char expansion[40];
  std::snprintf(expansion, sizeof expansion, "%.15e", std::fabs(static_cast<double>(x)));
  std::string sixteen;
  sixteen += expansion[0];
  sixteen.append(expansion + 2, 15);
  int exponent = std::atoi(expansion + 18);

  std::string digits = sixteen.substr(0, kSignificantDigits);
  if (sixteen[kSignificantDigits] >= '5') {
    int i = kSignificantDigits - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits = "1" + digits.substr(0, kSignificantDigits - 1);
      ++exponent;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return {digits, exponent + 1};
}

Text twoDigitExponent(int value) {
  Text text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

Text scientificForm(const DecimalDigits& d) {
  Text text(1, d.digits[0]);
  if (d.digits.size() > 1) text += "." + d.digits.substr(1);
  const int power = d.pointPosition - 1;
  text += power >= 0 ? "E+" : "E-";
  return text + twoDigitExponent(std::abs(power));
}

Text fixedForm(const DecimalDigits& d) {
  const int n = static_cast<int>(d.digits.size());
  const int p = d.pointPosition;
  if (p >= n) return d.digits + Text(static_cast<size_t>(p - n), '0');
  if (p > 0) return d.digits.substr(0, p) + "." + d.digits.substr(p);
  return "." + Text(static_cast<size_t>(-p), '0') + d.digits;
}

// Whole numbers of up to seven digits are exact and print as their plain digits.
bool isShortWholeNumber(Single x) {
  return std::fabs(x) <= 9999999.0f && x == std::trunc(x);
}

Text wholeNumberText(Single x) {
  char digits[8];
  char* first = digits + sizeof digits;
  const long whole = static_cast<long>(x);
  for (unsigned long value = static_cast<unsigned long>(whole < 0 ? -whole : whole); value > 0;
       value /= 10) {
    *--first = static_cast<char>('0' + value % 10);
  }
  *--first = whole < 0 ? '-' : ' ';
  return Text(first, digits + sizeof digits);
}

}  // namespace

Text numberText(Single x) {
  if (x == 0) return " 0";
  if (isShortWholeNumber(x)) return wholeNumberText(x);
  const DecimalDigits d = roundedDigits(x);
  const int n = static_cast<int>(d.digits.size());
  const int e = d.pointPosition - n;
  const Text form = (std::abs(e) > 7 || d.pointPosition > 7) ? scientificForm(d) : fixedForm(d);
  return (x < 0 ? "-" : " ") + form;
}

Text printedNumber(Single x) {
  return numberText(x) + " ";
}

}  // namespace mosswick
