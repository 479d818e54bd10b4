#include "base/numeric_value.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/error.h"

namespace mosswick {
namespace {

constexpr long kExponentCap = 100000;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isLeadingBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

bool isInnerBlank(char c) {
  return isLeadingBlank(c) || c == '\r';
}

int digitValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// "&H" hexadecimal, "&O" or "&" octal: a 16-bit value is signed 16-bit, a 32-bit one signed 32-bit.
Single radixValue(std::string_view t, size_t i) {
  ++i;
  int base = 8;
  if (i < t.size() && (t[i] == 'H' || t[i] == 'h')) {
    base = 16;
    ++i;
  } else if (i < t.size() && (t[i] == 'O' || t[i] == 'o')) {
    ++i;
  }
  std::uint64_t value = 0;
  for (; i < t.size() && digitValue(t[i]) < base; ++i) {
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digitValue(t[i]));
    if (value > 0xFFFFFFFFu) raiseError(kOverflow, Operation::kNumber);
  }
  if (value <= 0xFFFFu) return static_cast<Single>(static_cast<std::int16_t>(value));
  return static_cast<Single>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
}

// Reads the decimal number from position i on, ignoring blanks wherever they stand.
class DecimalReader {
 public:
  DecimalReader(std::string_view t, size_t i) : t_(t), i_(i) {}

  Single read() {
    const bool negative = readSign();
    readMantissa();
    // A mantissa without a digit is no number: nothing after it, exponent or type mark, counts.
    if (!anyDigit_) return 0;
    const bool hasExponent = readExponent();
    const double magnitude = digitCount_ == 0 ? 0.0 : magnitudeValue();
    const double value = negative ? -magnitude : magnitude;
    checkTypeMark(value, !seenPoint_ && !hasExponent);
    return toSingle(value);
  }

 private:
  char peek() {
    while (i_ < t_.size() && isInnerBlank(t_[i_])) ++i_;
    return i_ < t_.size() ? t_[i_] : '\0';
  }

  bool readSign() {
    const char c = peek();
    if (c == '+' || c == '-') {
      ++i_;
      return c == '-';
    }
    return false;
  }

  void readMantissa() {
    for (char c = peek();; c = peek()) {
      if (isDigit(c)) {
        takeDigit(c);
      } else if (c == '.' && !seenPoint_) {
        seenPoint_ = true;
      } else {
        return;
      }
      ++i_;
    }
  }

  // Leading zeros only move the point; past 18 significant digits a digit only scales.
  void takeDigit(char c) {
    anyDigit_ = true;
    if (digitCount_ == 0 && c == '0') {
      if (seenPoint_) --scale_;
    } else if (digitCount_ < kCountedDigits) {
      mantissa_ = mantissa_ * 10 + static_cast<std::uint64_t>(c - '0');
      ++digitCount_;
      if (seenPoint_) --scale_;
    } else if (!seenPoint_) {
      ++scale_;
    }
  }

  bool readExponent() {
    const char letter = peek();
    if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return false;
    ++i_;
    const bool negative = readSign();
    long exponent = 0;
    for (char c = peek(); isDigit(c); c = peek()) {
      if (exponent < kExponentCap) exponent = exponent * 10 + (c - '0');
      ++i_;
    }
    exponent_ = negative ? -exponent : exponent;
    return true;
  }

  // A whole mantissa converts exactly rounded by itself; a power of ten goes through strtod,
  // which rounds the decimal value correctly.
  double magnitudeValue() const {
    const long power = exponent_ + scale_;
    if (power == 0) return static_cast<double>(mantissa_);
    const std::string literal = std::to_string(mantissa_) + "e" + std::to_string(power);
    return std::strtod(literal.c_str(), nullptr);
  }

  void checkTypeMark(double value, bool digitsAlone) {
    const char mark = peek();
    if (mark == '%' && !(digitsAlone && value >= -32768.0 && value <= 32767.0)) {
      raiseError(kTypeMismatch, Operation::kNumber);
    }
    if (mark == '&' && !(digitsAlone && value >= -2147483648.0 && value <= 2147483647.0)) {
      raiseError(kTypeMismatch, Operation::kNumber);
    }
  }

  std::string_view t_;
  size_t i_;
  std::uint64_t mantissa_ = 0;
  int digitCount_ = 0;
  long scale_ = 0;
  long exponent_ = 0;
  bool seenPoint_ = false;
  bool anyDigit_ = false;
};

}  // namespace

Single numericValueOfAnyForm(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && isLeadingBlank(t[i])) ++i;
  if (i < t.size() && t[i] == '&') return radixValue(t, i);
  return DecimalReader(t, i).read();
}

}  // namespace mosswick
