#pragma once

#include "base/screen.h"

namespace mosswick {

// Shows the in-memory screen somewhere a person can see it.
class ScreenPainter {
 public:
  virtual ~ScreenPainter() = default;
  // Whether the last draw was long enough ago for the next; asked millions of times a second.
  virtual bool frameDue() = 0;
  // Draws everything that changed, now, with the cursor where the screen has it.
  virtual void paintNow(const Screen& screen) = 0;
  // Gives the terminal its own colours back, the cursor staying where the screen has it.
  virtual void release() = 0;
};

}  // namespace mosswick
