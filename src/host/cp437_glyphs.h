#pragma once

#include <string_view>

namespace mosswick {

// The UTF-8 form of the glyph that the DOS text screen shows for a code page 437 byte,
// control bytes included.
std::string_view glyphOf(unsigned char character);

}  // namespace mosswick
