/*
 * Holds the text operations that fail with kIllegalFunctionCall on a bad argument, and the masking
 * of control bytes, which accepts any text.
 */
#include "base/text.h"

#include "base/error.h"

namespace mosswick {

void illegalTextArgument() {
  raiseError(kIllegalFunctionCall, Operation::kText);
}

std::string_view rightPart(std::string_view t, int count) {
  if (count < 0) raiseError(kIllegalFunctionCall, Operation::kText);
  // Without this return the subtraction below would wrap round for a count above the size.
  if (count >= length(t)) return t;
  return t.substr(t.size() - static_cast<size_t>(count));
}

int charCode(std::string_view t) {
  if (t.empty()) raiseError(kIllegalFunctionCall, Operation::kText);
  // The cast keeps codes from 128 up positive where char is signed.
  return static_cast<unsigned char>(t.front());
}

Text join(std::string_view a, std::string_view b) {
  if (a.size() + b.size() > static_cast<size_t>(kMaxTextLength)) {
    raiseError(kIllegalFunctionCall, Operation::kText);
  }
  Text joined;
  joined.reserve(a.size() + b.size());
  joined.append(a).append(b);
  return joined;
}

Text maskControlBytes(std::string_view text) {
  Text shown(text);
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = '?';
  }
  return shown;
}

}  // namespace mosswick
