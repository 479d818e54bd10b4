#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <optional>

#include "host/console_windows.h"
#include "host/standard_streams.h"
#include "host/wide_text_windows.h"

namespace mosswick {
namespace {

constexpr DWORD kHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

std::optional<ConsoleSetup> console;

}  // namespace

bool isTerminal(int stream) {
  return stream >= 0 && stream <= 2 && isConsoleHandle(kHandles[stream]);
}

bool screenCanBeDrawn() {
  return console && console->isConsole() && console->takesSequences();
}

std::optional<TerminalSize> terminalSize() {
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &screen) == 0) {
    return std::nullopt;
  }
  return TerminalSize{screen.srWindow.Right - screen.srWindow.Left + 1,
                      screen.srWindow.Bottom - screen.srWindow.Top + 1};
}

void writeScreenBytes(std::string_view bytes) {
  std::fflush(stdout);
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  std::wstring_view text;
  const std::wstring wide = wideText(bytes);
  for (text = wide; !text.empty();) {
    DWORD put = 0;
    const DWORD asked = text.size() > 0x4000 ? 0x4000 : static_cast<DWORD>(text.size());
    // A write the console refuses is lost, as one to a terminal that went away is on Linux.
    if (::WriteConsoleW(output, text.data(), asked, &put, nullptr) == 0 || put == 0) return;
    text.remove_prefix(put);
  }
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
