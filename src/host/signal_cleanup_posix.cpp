#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "host/replacement_file.h"
#include "host/signal_cleanup.h"

namespace mosswick {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// The terminal's own colours and a visible cursor, as at the end of a run.
constexpr char kTerminalReset[] = "\x1b[0m\x1b[?25h";

volatile std::sig_atomic_t terminalShown = 0;

void cleanUpAndEnd(int signalNumber) {
  removeUnfinishedReplacements();
  if (terminalShown) {
    [[maybe_unused]] const ssize_t written =
        ::write(STDOUT_FILENO, kTerminalReset, sizeof kTerminalReset - 1);
  }
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

}  // namespace

void SignalCleanup::install() {
  struct sigaction action {};
  action.sa_handler = cleanUpAndEnd;
  ::sigemptyset(&action.sa_mask);
  for (int signalNumber : kEndingSignals) {
    struct sigaction inherited {};
    ::sigaction(signalNumber, nullptr, &inherited);
    if (inherited.sa_handler == SIG_IGN) continue;
    ::sigaction(signalNumber, &action, nullptr);
  }
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

void SignalCleanup::terminalInUse() {
  terminalShown = 1;
}

// The handler ends the program on the thread that got the signal, so a run that gets here was
// not interrupted.
int SignalCleanup::exitStatus(int runStatus) {
  return runStatus;
}

}  // namespace mosswick
