/*
 * Records each error's code first, even one it then rethrows as fatal.
 */
#include "base/trap.h"

namespace mosswick {

Handler Trap::take(const BasicError& error) {
  lastError_ = error.code();
  if (armed_ == Handler::kNone || inProgress_) throw error;
  inProgress_ = true;
  return armed_;
}

}  // namespace mosswick
