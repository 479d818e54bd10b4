#include "host/board_owner.h"

namespace mosswick {

// A Windows program acts with the rights of the account that started it, which owns no board.
void actAsBoardOwner(const std::string&) {}

}  // namespace mosswick
