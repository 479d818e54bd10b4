/*
 * Checks that every byte value maps to a UTF-8 glyph that sends no control byte to the terminal.
 */
#include "host/cp437_glyphs.h"

#include <gtest/gtest.h>

namespace mosswick {
namespace {

TEST(Cp437Glyphs, EveryByteIsAPrintableGlyph) {
  EXPECT_EQ(glyphOf(0xC9), "\xE2\x95\x94");
  EXPECT_EQ(glyphOf(0xFE), "\xE2\x96\xA0");
  EXPECT_EQ(glyphOf(0x1B), "\xE2\x86\x90");
  EXPECT_EQ(glyphOf(0x07), "\xE2\x80\xA2");
  EXPECT_EQ(glyphOf(0x7F), "\xE2\x8C\x82");
  EXPECT_EQ(glyphOf('A'), "A");
  for (int byte = 0; byte < 256; ++byte) {
    const std::string_view glyph = glyphOf(static_cast<unsigned char>(byte));
    ASSERT_FALSE(glyph.empty()) << byte;
    for (char c : glyph) {
      // Where char is signed, the bytes of a multi-byte glyph are negative and would fail the test
      // against 32 without this cast.
      const auto b = static_cast<unsigned char>(c);
      EXPECT_TRUE(b >= 32 && b != 127) << "byte " << byte << " sends a control byte";
    }
  }
}

}  // namespace
}  // namespace mosswick
