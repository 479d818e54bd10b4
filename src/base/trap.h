#pragma once

#include "base/error.h"

namespace mosswick {

// The handlers that the run sequence arms.
enum class Handler { kNone, kCreation, kEndOfLog };

// The error trap: one armed handler and the handler-in-progress flag.
class Trap {
 public:
  // Makes handler the armed one; the handler-in-progress flag stays as it is.
  void arm(Handler handler) { armed_ = handler; }
  void clearHandlerInProgress() { inProgress_ = false; }

  // Takes a raised error: gives the handler to run in place of the failed operation, or
  // rethrows the error as fatal when none is armed or one is already in progress.
  Handler take(const BasicError& error);

  int lastError() const { return lastError_; }
  bool handlerInProgress() const { return inProgress_; }

 private:
  Handler armed_ = Handler::kNone;
  bool inProgress_ = false;
  int lastError_ = 0;
};

}  // namespace mosswick
