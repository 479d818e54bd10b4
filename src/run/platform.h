#pragma once

#include <functional>
#include <string_view>

#include "base/clock.h"
#include "base/file_system.h"
#include "base/screen.h"

namespace mosswick {

// Shows the in-memory screen somewhere a person can see it.
class ScreenPainter {
 public:
  virtual ~ScreenPainter() = default;
  // Draws what changed, when the last draw was long enough ago.
  virtual void paintSoon(const Screen& screen) = 0;
  // Draws everything that changed, now, with the cursor where the screen has it.
  virtual void paintNow(const Screen& screen) = 0;
  // Gives the terminal its own colours back, the cursor staying where the screen has it.
  virtual void release() = 0;
};

// What a run needs of the machine it runs on.
struct Platform {
  FileSystem& fileSystem;
  Clock& clock;
  // Writes bytes to the standard output of the process.
  std::function<void(std::string_view)> writeStandardOutput;
  // Whether neither standard input nor standard output is redirected away from the console.
  bool onConsole = false;
  // Draws the screen on a terminal; none when standard output is not one.
  ScreenPainter* painter = nullptr;
};

}  // namespace mosswick
