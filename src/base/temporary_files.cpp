/*
 * Keeps the paths in eight fixed slots, shared by remember, forget and the signal handler, so that
 * the handler can walk them without allocating or locking.
 */
#include "base/temporary_files.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>

namespace mosswick {
namespace {

constexpr int kSlots = 8;
constexpr size_t kPathBytes = 4096;

// Plain storage that a signal handler may read.
struct Slot {
  char path[kPathBytes];
  volatile std::sig_atomic_t used;
};

std::array<Slot, kSlots> slots;

// Restores the default action and raises the signal again, so that the process still ends by that
// signal.
void removeAndEnd(int signalNumber) {
  for (Slot& slot : slots) {
    if (slot.used) ::unlink(slot.path);
  }
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

}  // namespace

int TemporaryFiles::remember(const std::string& path) {
  // A path of 4095 bytes still fits with its terminating NUL; a longer one gets -1, as a full
  // table does.
  if (path.size() >= kPathBytes) return -1;
  for (int i = 0; i < kSlots; ++i) {
    Slot& slot = slots[static_cast<size_t>(i)];
    if (slot.used) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.used = 1;
    return i;
  }
  return -1;
}

void TemporaryFiles::forget(int slot) {
  if (slot >= 0) slots[static_cast<size_t>(slot)].used = 0;
}

void TemporaryFiles::removeOnSignals() {
  struct sigaction action {};
  action.sa_handler = removeAndEnd;
  ::sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    ::sigaction(signalNumber, &action, nullptr);
  }
}

}  // namespace mosswick
