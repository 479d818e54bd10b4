/*
 * Pads values to the widths of the caller row and the footer; a value too long is left whole, cut
 * or dropped, depending on its cell.
 */
#include "bulletin/bulletin_cells.h"

#include "base/number_text.h"
#include "base/text.h"

namespace mosswick {
namespace {

Text spaces(Extended count) {
  return count >= 1 ? Text(static_cast<size_t>(count), ' ') : Text();
}

}  // namespace

Text callerNumberCell(Single callerNumber) {
  Text digits = numberText(callerNumber).substr(1);
  if (digits.size() <= 5) return Text(6 - digits.size(), '0') + digits;
  return digits;
}

Text nameCell(std::string_view userName) {
  const Text name = maskControlBytes(userName);
  // A name longer than 17 bytes is not cut, so it moves the rest of its row to the right.
  return name + "  " + spaces(17 - static_cast<Extended>(name.size()));
}

Text countCell(Single count) {
  const Text text = numberText(count);
  if (count < 10) return "0" + text.substr(text.size() - 1);
  return text.substr(text.size() - 2);
}

Text speedCell(Single speed) {
  const Text text = numberText(speed);
  if (text.size() >= 7) return {};
  return spaces(7 - static_cast<Extended>(text.size())) + text + "   ";
}

Text centredFooter(std::string_view footerText) {
  // A text of 31 bytes leaves 41: 20 spaces go in front and 21 behind.
  const Extended remainder = 72 - static_cast<Extended>(footerText.size());
  const Single half = floorOf(static_cast<Single>(remainder / 2));
  const bool even = static_cast<long long>(remainder) % 2 == 0;
  return spaces(half) + Text(footerText) + spaces(even ? half : half + 1);
}

}  // namespace mosswick
