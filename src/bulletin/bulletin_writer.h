#pragma once

#include "base/channel_table.h"
#include "config/bulletin_config.h"
#include "scan/caller_window.h"

namespace mosswick {

// The plain code page 437 bulletin, or the same lines with ANSI colour sequences added.
enum class BulletinStyle { kPlain, kColour };

// The footer caption that stands in front of the board's name.
inline constexpr std::string_view kFooterCaption = "Latest Callers  ";

// Writes the 22 lines of one bulletin into the display directory and closes it.
void writeBulletin(BulletinStyle style, const CallerWindow& window, const BulletinConfig& config,
                   ChannelTable& channels);

}  // namespace mosswick
