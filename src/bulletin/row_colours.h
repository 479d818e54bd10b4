#pragma once

#include <string_view>

namespace mosswick {

// The colour sequence of a bulletin row, 0 for the oldest kept visit up to 9: ten colours, one
// for each row.
std::string_view rowColour(int row);

}  // namespace mosswick
