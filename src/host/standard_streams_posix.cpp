#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "host/standard_streams.h"

namespace mosswick {

bool isTerminal(int stream) {
  return ::isatty(stream) != 0;
}

bool sameTerminal(int stream, int other) {
  struct stat a;
  struct stat b;
  return isTerminal(stream) && isTerminal(other) && ::fstat(stream, &a) == 0 &&
         ::fstat(other, &b) == 0 && a.st_rdev == b.st_rdev;
}

bool screenCanBeDrawn() {
  return isTerminal(1);
}

std::optional<TerminalSize> terminalSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return std::nullopt;
  }
  return TerminalSize{size.ws_col, size.ws_row};
}

void writeScreenBytes(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

// A POSIX terminal takes the bytes as they are; what was written reaches it before the end.
StandardStreams::StandardStreams() = default;

StandardStreams::~StandardStreams() {
  std::fflush(stdout);
}

}  // namespace mosswick
