/*
 * Pins the edge cases of the text and number helpers: positions count from 1, a cut past the end
 * gives what is there, and bad arguments or results out of range raise an error.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include "base/number.h"
#include "support/error_matchers.h"

namespace mosswick {
namespace {

TEST(Text, SubstringsCutAtTheEndOfTheText) {
  EXPECT_EQ(substring("ABC", 3, 5), "C");
  EXPECT_EQ(substring("ABC", 4, 1), "");
  EXPECT_EQ(substring("ABC", 2, 0), "");
  EXPECT_EQ(substring("ABC", 1, 2), "AB");
  EXPECT_EQ(leftPart("ABC", 0), "");
  EXPECT_EQ(leftPart("ABC", 9), "ABC");
  EXPECT_EQ(rightPart("ABC", 2), "BC");
  EXPECT_EQ(rightPart("ABC", 3), "ABC");
  // As a signed char this byte would be -2; the code must come out unsigned.
  EXPECT_EQ(charCode("\xFE"), 254);
}

TEST(Text, IllegalArgumentsRaiseError5) {
  EXPECT_RAISES(substring("ABC", 0, 1), kIllegalFunctionCall);
  EXPECT_RAISES(substring("ABC", 1, -1), kIllegalFunctionCall);
  EXPECT_RAISES(leftPart("ABC", -1), kIllegalFunctionCall);
  EXPECT_RAISES(rightPart("ABC", -1), kIllegalFunctionCall);
  EXPECT_RAISES(charCode(""), kIllegalFunctionCall);
  EXPECT_RAISES(join(Text(32767, 'a'), "b"), kIllegalFunctionCall);
  // 32767 characters is the longest text allowed, so one character less beforehand still fits.
  EXPECT_EQ(join(Text(32766, 'a'), "b").size(), 32767u);
}

TEST(Number, WholeNumbersRoundHalfToEvenWithin16Bits) {
  EXPECT_EQ(wholeNumber(2.5f), 2);
  EXPECT_EQ(wholeNumber(3.5f), 4);
  EXPECT_EQ(wholeNumber(-2.5f), -2);
  EXPECT_EQ(wholeNumber(32767), 32767);
  // The tie rounds to the even 32768, one past the 16-bit limit.
  EXPECT_RAISES(wholeNumber(32767.5f), kOverflow);
  EXPECT_RAISES(wholeNumber(-32769), kOverflow);
  // Rounds down, not towards zero, which would give 0.
  EXPECT_EQ(floorOf(-0.5f), -1);
  EXPECT_EQ(floorOf(-2.5f), -3);
  EXPECT_EQ(floorOf(2.5f), 2);
  EXPECT_RAISES(divide(1, 0), kDivisionByZero);
  EXPECT_RAISES(toSingle(1e39L), kOverflow);
}

}  // namespace
}  // namespace mosswick
