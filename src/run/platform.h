#pragma once

#include <functional>
#include <string_view>

#include "base/clock.h"
#include "base/file_system.h"
#include "run/screen_painter.h"

namespace mosswick {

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
  // Called before the run opens anything of the board: takes the rights the run acts with and
  // the board's turn (runs of one board take turns); raises a numbered error to refuse the run.
  std::function<void()> enterBoard = [] {};
  // Writes a line to standard error, for the sysop.
  std::function<void(std::string_view)> writeNotice = nullptr;
  // Whether standard error is the terminal that the status screen is drawn on: the notices
  // then wait until the screen's last paint.
  bool noticesWaitForTheScreen = false;
};

}  // namespace mosswick
