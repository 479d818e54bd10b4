#pragma once

#include <string_view>

#include "base/number.h"
#include "base/text.h"

namespace mosswick {

// The caller number's digits, filled with zeros to six when they are fewer.
Text callerNumberCell(Single callerNumber);

// The user name, two spaces, and spaces up to 17 characters of name.
Text nameCell(std::string_view userName);

// Two characters of a count: a zero and its last digit below 10, else its last two digits.
Text countCell(Single count);

// The speed right-aligned to column 72 with three spaces behind; empty from 7 characters on.
Text speedCell(Single speed);

// The footer caption and the board name centred between the bars of the inner frame.
Text centredFooter(std::string_view footerText);

}  // namespace mosswick
