/*
 * Switches a console to UTF-8 and escape sequences and puts its old state back once, from the
 * destructor or a static call. The old state is held at file level, so restoring needs no object.
 */
#include "host/console_windows.h"

#include <windows.h>

#include <atomic>

namespace mosswick {
namespace {

std::atomic<bool> saved{false};
UINT savedCodePage = 0;
DWORD savedMode = 0;

}  // namespace

bool isConsoleHandle(unsigned long standardHandle) {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(standardHandle), &mode) != 0;
}

ConsoleSetup::ConsoleSetup() {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // Redirected output has no console mode; nothing is saved, and the later restore does nothing.
  if (::GetConsoleMode(output, &mode) == 0) return;
  console_ = true;
  savedCodePage = ::GetConsoleOutputCP();
  savedMode = mode;
  // Set last, so whoever sees the flag also sees both saved values.
  saved = true;
  ::SetConsoleOutputCP(CP_UTF8);
  // A console that refuses the mode (before Windows 10) would show the sequences as text.
  sequences_ = ::SetConsoleMode(output, mode | ENABLE_PROCESSED_OUTPUT |
                                            ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

ConsoleSetup::~ConsoleSetup() {
  restore();
}

void ConsoleSetup::restore() {
  // The exchange lets one caller through, even when two threads arrive together.
  if (!saved.exchange(false)) return;
  ::SetConsoleOutputCP(savedCodePage);
  ::SetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), savedMode);
}

}  // namespace mosswick
