/*
 * Looks up a row's colour in a fixed table; the remainder keeps the index inside it, so that row
 * 10 would take the first sequence again.
 */
#include "bulletin/row_colours.h"

#include <array>

namespace mosswick {
namespace {

constexpr std::array<std::string_view, 10> kRowColours = {
    "\x1b[0;40;37m\x1b[34;40;1m",
    "\x1b[0;32;40;1m",
    "\x1b[0;36;40;1m",
    "\x1b[0;31;40;1m",
    "\x1b[0;35;40;1m",
    "\x1b[0;33;40;1m",
    "\x1b[0;37;40;1m",
    "\x1b[0;32;40m",
    "\x1b[36;40m",
    "\x1b[31;40m",
};

}  // namespace

std::string_view rowColour(int row) {
  return kRowColours[static_cast<size_t>(row) % kRowColours.size()];
}

}  // namespace mosswick
