/*
 * Removes temporary files and resets the terminal when a signal ends the program. Creating a
 * temporary notes its path in a fixed table, and forgetting it frees the slot, so the handler
 * unlinks just the files whose slots are still in use. The handler reads only static storage and
 * makes plain system calls, since it may interrupt the program anywhere.
 */
#include "host/signal_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>

namespace mosswick {
namespace {

constexpr int kSlots = 8;
constexpr size_t kPathBytes = 4096;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// The terminal's own colours and a visible cursor, as at the end of a run.
constexpr char kTerminalReset[] = "\x1b[0m\x1b[?25h";

// Plain storage that a signal handler may read.
struct Slot {
  char path[kPathBytes];
  volatile std::sig_atomic_t used;
};

std::array<Slot, kSlots> slots;
volatile std::sig_atomic_t terminalShown = 0;

// The signal is blocked while its handler runs, so the raised one takes effect on return; with the
// default action back in place, the process then ends by that signal.
void cleanUpAndEnd(int signalNumber) {
  for (Slot& slot : slots) {
    if (slot.used) ::unlink(slot.path);
  }
  if (terminalShown) {
    [[maybe_unused]] const ssize_t written =
        ::write(STDOUT_FILENO, kTerminalReset, sizeof kTerminalReset - 1);
  }
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

int rememberTemporary(const std::string& path) {
  // The terminating zero needs a byte too: a path of 4095 bytes fits, one of 4096 gets -1.
  if (path.size() >= kPathBytes) return -1;
  for (int i = 0; i < kSlots; ++i) {
    Slot& slot = slots[static_cast<size_t>(i)];
    if (slot.used) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    // Marked last, because the handler unlinks whatever path a used slot holds.
    slot.used = 1;
    return i;
  }
  return -1;
}

// Holds back the ending signals for its lifetime; one that comes meanwhile is handled after.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    ::sigemptyset(&held);
    for (int signalNumber : kEndingSignals) ::sigaddset(&held, signalNumber);
    ::sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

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

SignalCleanup::Temporary SignalCleanup::createTemporary(std::string& pattern) {
  // A signal between making the file and noting its path would otherwise leave the file behind.
  const EndingSignalsHeld held;
  Temporary temporary;
  temporary.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (temporary.fd >= 0) temporary.slot = rememberTemporary(pattern);
  return temporary;
}

void SignalCleanup::forgetTemporary(int slot) {
  // A slot of -1 stands for a file that was never noted.
  if (slot >= 0) slots[static_cast<size_t>(slot)].used = 0;
}

void SignalCleanup::terminalInUse() {
  terminalShown = 1;
}

}  // namespace mosswick
