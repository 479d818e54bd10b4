#pragma once

#include <string>
#include <string_view>

namespace mosswick {

// A text: 0 to 32767 bytes of code page 437, positions counted from 1.
using Text = std::string;

inline constexpr int kMaxTextLength = 32767;

// Raises kIllegalFunctionCall for a text operation.
[[noreturn]] void illegalTextArgument();

// Up to count bytes of t from position start; kIllegalFunctionCall for start < 1 or count < 0.
// Inline, as the scan cuts the fields of every name line with it.
inline std::string_view substring(std::string_view t, int start, int count) {
  if (start < 1 || count < 0) illegalTextArgument();
  if (start > static_cast<int>(t.size()) || count == 0) return {};
  return t.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count));
}

// The first count bytes of t; kIllegalFunctionCall for count < 0.
inline std::string_view leftPart(std::string_view t, int count) {
  if (count < 0) illegalTextArgument();
  return t.substr(0, static_cast<size_t>(count));
}

// The last count bytes of t; kIllegalFunctionCall for count < 0.
std::string_view rightPart(std::string_view t, int count);

// The number of bytes of t.
// The text with its first letter lower-cased, to go on after other words: "path not found".
inline std::string lowerFirst(std::string_view t) {
  std::string lowered(t);
  if (!lowered.empty() && lowered[0] >= 'A' && lowered[0] <= 'Z') {
    lowered[0] = static_cast<char>(lowered[0] - 'A' + 'a');
  }
  return lowered;
}

inline int length(std::string_view t) {
  return static_cast<int>(t.size());
}

// The code of the first byte of t; kIllegalFunctionCall for the empty text.
int charCode(std::string_view t);

// The text with every control byte and DEL written as "?", so that bytes from a log or a
// configuration can send no sequence to a terminal: in the bulletins, on the screen and in the
// lines for the sysop.
Text maskControlBytes(std::string_view text);

// a followed by b; kIllegalFunctionCall when the result would exceed 32767 bytes.
Text join(std::string_view a, std::string_view b);

}  // namespace mosswick
