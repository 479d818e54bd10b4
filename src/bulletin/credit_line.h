#pragma once

#include <string_view>

namespace mosswick {

// The board credited in the bulletin footer and on the status screen: two spaces and 68 bytes.
inline constexpr std::string_view kCreditLine =
    "  Quillfen 808 \xFE Node 1:3601/808 \xFE (319) 555-0808 \xFE 1200 to 28800 Baud";

static_assert(kCreditLine.size() == 70);

}  // namespace mosswick
