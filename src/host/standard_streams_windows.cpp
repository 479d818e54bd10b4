#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <optional>

#include "host/console_windows.h"
#include "host/standard_streams.h"

namespace mosswick {
namespace {

constexpr DWORD kHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

std::optional<ConsoleSetup> console;

}  // namespace

bool isTerminal(int stream) {
  return stream >= 0 && stream <= 2 && isConsoleHandle(kHandles[stream]);
}

// A process has one console.
bool sameTerminal(int stream, int other) {
  return isTerminal(stream) && isTerminal(other);
}

// Standard output and error write their bytes unchanged, line ends included, as on Linux.
StandardStreams::StandardStreams() {
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  console.emplace();
}

StandardStreams::~StandardStreams() {
  console.reset();
}

}  // namespace mosswick
