#pragma once

#include <optional>
#include <string_view>

namespace mosswick {

// Whether standard input, output or error (stream 0, 1 or 2) is a terminal.
bool isTerminal(int stream);

// Whether two standard streams are terminals and the same one, as standard output and error
// are in a sysop's shell.
bool sameTerminal(int stream, int other);

// Whether the status screen can be drawn on standard output: a terminal that takes the
// screen's sequences (on Windows, a console that took the virtual-terminal mode). Only while
// a StandardStreams object lives.
bool screenCanBeDrawn();

// The size of the terminal or console at standard output, in columns and rows; nothing when
// it cannot tell.
struct TerminalSize {
  int columns;
  int rows;
};
std::optional<TerminalSize> terminalSize();

// Writes bytes of the screen to standard output, after what was written there before; on
// Windows through the console handle, which interprets the sequences that the C runtime's
// writes leave as text.
void writeScreenBytes(std::string_view bytes);

// The standard streams as the program writes them, for the object's lifetime: bytes as they
// are, and on a terminal the status screen's sequences and glyphs drawn as on Linux (on
// Windows the console is put into UTF-8 and virtual-terminal mode); the terminal's own settings
// come back after.
class StandardStreams {
 public:
  StandardStreams();
  ~StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;
};

}  // namespace mosswick
