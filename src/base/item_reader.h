#pragma once

#include <string_view>

#include "base/byte_source.h"
#include "base/number.h"
#include "base/text.h"

namespace mosswick {

// Reads the next text item: a quoted text, or the bytes up to a comma or carriage return
// with line feeds and NUL bytes dropped, leading blanks and trailing spaces removed.
// kInputPastEndOfFile when only spaces remain, kIllegalFunctionCall for an item over 32767 bytes.
// The view stays valid until the next read from the source or the next use of scratch.
std::string_view readTextItem(ByteSource& source, Text& scratch);

// As above, into a text of its own.
Text readTextItem(ByteSource& source);

// Reads the next numeric item: the bytes up to a space, comma or carriage return, as a number.
Single readNumberItem(ByteSource& source);

}  // namespace mosswick
