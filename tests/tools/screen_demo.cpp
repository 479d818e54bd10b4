// Draws a status screen with the real screen operations and terminal painter, then waits, so
// that a test can capture the terminal it was drawn on.
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "host/system_clock.h"
#include "host/terminal_painter.h"
#include "run/status_screen.h"

int main() {
  mosswick::Screen screen;
  mosswick::SystemClock clock;
  mosswick::StatusScreen status(screen, clock);
  mosswick::TerminalPainter painter([](std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
  });
  screen.clearScreen();
  status.drawStatusScreen();
  status.showStartInfo("03-14-94");
  status.showSkipProgress();
  status.showSearchNumber(1235);
  status.showLastDate(
      "03\x07"
      "15-94");
  painter.paintNow(screen);
  ::sleep(60);
  return 0;
}
