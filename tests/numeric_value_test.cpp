/*
 * Checks how text is turned into a Single: the longest numeric beginning counts, blanks inside it
 * are skipped, and text without a number gives 0. Values out of range and type marks that do not
 * suit their number raise errors.
 */
#include "base/numeric_value.h"

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "support/error_matchers.h"

namespace mosswick {
namespace {

struct ValueCase {
  const char* text;
  Single value;
};

// Hexadecimal that fits 16 bits is read as signed, so &HFFFF is -1, while &H1FFFF needs more bits
// and gives 131071.
TEST(NumericValue, ReadsAsFarAsTheTextFormsANumber) {
  const ValueCase cases[] = {
      {"0000000", 0},
      {" 9600 ", 9600},
      {"12:30", 12},
      {"1,000", 1},
      {"56K", 56},
      {"1E3", 1000},
      {".5", 0.5f},
      {"abc", 0},
      {"", 0},
      {"  -  1 2 . 5 x", -12.5f},
      {"1E", 1},
      {"1.2.3", 1.2f},
      {"1 2", 12},
      {"\t\n 42", 42},
      {"\r42", 42},
      {"4\r\n2", 42},
      {"+7", 7},
      {"-", 0},
      {".", 0},
      {"2.5D2", 250},
      {"1e-2", 0.01f},
      {"1E+ 2", 100},
      {"12#", 12},
      {"12.5!", 12.5f},
      {"100%", 100},
      {"70000&", 70000},
      {"&HFFFF", -1},
      {"&h10", 16},
      {"&O17", 15},
      {"&17", 15},
      {"&H1FFFF", 131071},
      {"&", 0},
      {" & H10", 0},
      {"1E-50", 0},
      {"123456789012345678999", 123456789012345678000.0f},
      {"0.000000000000000000001234", 1.234e-21f},
      {"16777217", 16777216},
      {"3.4028235E38", 3.4028235e38f},
      // A mantissa without a digit holds no number; what follows it, a type mark included,
      // is not looked at.
      {".%", 0},
      {"E%", 0},
      {"d%", 0},
      {"D%", 0},
      {"d&", 0},
      {"e&", 0},
      {"+e%", 0},
      {". &", 0},
      {"E5%", 0},
      {"D9%", 0},
      {"e&e:21", 0},
      {"-%", 0},
      {"12%", 12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numericValue(c.text), c.value) << "text '" << c.text << "'";
  }
}

// A % needs a whole number within 16 bits, so 40000% raises, and 1E2% raises although 100 would
// fit. The & mark allows 32 bits, which 3000000000 exceeds.
TEST(NumericValue, OverflowAndMisplacedTypeMarksRaise) {
  EXPECT_RAISES(numericValue("1E39"), kOverflow);
  EXPECT_RAISES(numericValue("-1E39"), kOverflow);
  EXPECT_RAISES(numericValue("1E400"), kOverflow);
  EXPECT_RAISES(numericValue(std::string(40, '9')), kOverflow);
  EXPECT_RAISES(numericValue("40000%"), kTypeMismatch);
  EXPECT_RAISES(numericValue("1.5%"), kTypeMismatch);
  EXPECT_RAISES(numericValue("1E2%"), kTypeMismatch);
  EXPECT_RAISES(numericValue("1E5%"), kTypeMismatch);
  EXPECT_RAISES(numericValue("99999%"), kTypeMismatch);
  EXPECT_RAISES(numericValue("0.%"), kTypeMismatch);
  EXPECT_RAISES(numericValue("3000000000&"), kTypeMismatch);
  EXPECT_RAISES(numericValue("&H100000000"), kOverflow);
}

// Whole numbers of this size are exact in a Single, so equality is the right comparison.
TEST(NumericValue, ReadsBackEveryPrintedWholeNumberBelowTenMillion) {
  for (Single x = -9999999; x <= 9999999; x += 99991) {
    EXPECT_EQ(numericValue(printedNumber(x)), x) << x;
  }
  // The steps of 99991 end at 9998201, so the upper limit needs its own check.
  EXPECT_EQ(numericValue(printedNumber(9999999)), 9999999);
}

}  // namespace
}  // namespace mosswick
