/*
 * Checks the text made from a Single: a leading space or minus sign, then fixed or scientific
 * form, with a trailing space added for printing.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

namespace mosswick {
namespace {

struct NumberTextCase {
  Single value;
  const char* text;
};

// Seven digits decide the form: 9999999 stays fixed and 10000000 becomes 1E+07. Below one,
// .0000001 fits seven decimals, but 0.01234567 needs eight and turns scientific.
TEST(NumberText, FollowsTheFixedAndScientificForms) {
  const NumberTextCase cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {9600.0f, " 9600"},
      {-1.0f, "-1"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {100000.0f, " 100000"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {123.456f, " 123.456"},
      {0.0000001f, " .0000001"},
      {0.00000015f, " 1.5E-07"},
      {0.01234567f, " 1.234567E-02"},
      {1234567.5f, " 1234568"},
      {9999999.5f, " 1E+07"},
      {15.000000953674316f, " 15"},
      {802.00006103515625f, " 802.0001"},
      {1e30f, " 1E+30"},
      {-3.5e-12f, "-3.5E-12"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numberText(c.value), c.text) << "value " << c.value;
  }
}

TEST(NumberText, PrintedNumberEndsWithOneSpace) {
  EXPECT_EQ(printedNumber(9600), " 9600 ");
  EXPECT_EQ(printedNumber(-12.5f), "-12.5 ");
}

}  // namespace
}  // namespace mosswick
