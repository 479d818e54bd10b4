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

// The bytes an unquoted item drops before its first other byte: spaces, tabs and line feeds.
inline bool isLeadingBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// An unquoted item's content as readTextItem gives it: without its leading blanks and without
// its trailing spaces.
inline std::string_view trimmedUnquoted(std::string_view content) {
  size_t first = 0;
  while (first < content.size() && isLeadingBlank(content[first])) ++first;
  size_t last = content.size();
  while (last > first && content[last - 1] == ' ') --last;
  return content.substr(first, last - first);
}

// Reads the next numeric item: the bytes up to a space, comma or carriage return, as a number.
Single readNumberItem(ByteSource& source);

// The text of the next numeric item, as readNumberItem reads it before it takes it as a number.
Text readNumberItemText(ByteSource& source);

}  // namespace mosswick
