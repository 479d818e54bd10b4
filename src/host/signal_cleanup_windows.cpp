#include <windows.h>

#include <atomic>

#include "host/console_windows.h"
#include "host/replacement_file.h"
#include "host/signal_cleanup.h"

namespace mosswick {
namespace {

// The console's own colours and a visible cursor, as at the end of a run.
constexpr char kTerminalReset[] = "\x1b[0m\x1b[?25h";

std::atomic<bool> terminalShown{false};

// A run ends one way only: its handler began first, or the run came to its end first.
enum class Ending { kRunning, kInterrupted, kFinished };
std::atomic<Ending> ending{Ending::kRunning};

// Ctrl+C, Ctrl+Break, closing the window, logging off and shutting down all end the program:
// the temporaries go (a file still open goes when the process ends) and no replacement is made
// or committed after, the console gets its colours, code page and mode back, and the default
// handler then ends the process with the console's interrupt status.
BOOL WINAPI cleanUpAndEnd(DWORD) {
  Ending running = Ending::kRunning;
  if (!ending.compare_exchange_strong(running, Ending::kInterrupted)) return FALSE;
  removeUnfinishedReplacements();
  if (terminalShown) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), kTerminalReset, sizeof kTerminalReset - 1,
                &written, nullptr);
  }
  ConsoleSetup::restore();
  return FALSE;
}

}  // namespace

void SignalCleanup::install() {
  static const bool installed = ::SetConsoleCtrlHandler(cleanUpAndEnd, TRUE) != 0;
  (void)installed;
}

void SignalCleanup::terminalInUse() {
  terminalShown = true;
}

int SignalCleanup::exitStatus(int runStatus) {
  Ending running = Ending::kRunning;
  if (!ending.compare_exchange_strong(running, Ending::kFinished)) {
    for (;;) ::Sleep(INFINITE);
  }
  return runStatus;
}

}  // namespace mosswick
