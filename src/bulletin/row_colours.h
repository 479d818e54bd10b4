#pragma once

#include "base/channel_table.h"

namespace mosswick {

// The colour of each bulletin row in turn, one of ten; the count lasts for the whole run.
class RowColours {
 public:
  // Advances the counter and writes the row colour it selects, without a line end.
  void nextRowColour(ChannelTable& channels, int channel);

 private:
  int counter_ = 0;
};

}  // namespace mosswick
