#include "bulletin/row_colours.h"

#include <array>
#include <string_view>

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

void RowColours::nextRowColour(ChannelTable& channels, int channel) {
  ++counter_;
  channels.writeText(channel, kRowColours[static_cast<size_t>(counter_ - 1)]);
  if (counter_ == 10) counter_ = 0;
}

}  // namespace mosswick
