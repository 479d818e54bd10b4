#pragma once

namespace mosswick {

// The console as the status screen needs it: UTF-8 output and virtual-terminal sequences, so
// that the frame and the colours look as on a Linux terminal; the console's own code page and
// mode come back when the object goes, or at Ctrl+C or when the window closes.
class ConsoleSetup {
 public:
  // Whether standard output is a console, which then is set up.
  ConsoleSetup();
  ~ConsoleSetup();
  ConsoleSetup(const ConsoleSetup&) = delete;
  ConsoleSetup& operator=(const ConsoleSetup&) = delete;

  bool isConsole() const { return console_; }
  // Whether the console took the virtual-terminal mode, so that the screen can be drawn.
  bool takesSequences() const { return sequences_; }

  // Gives the console its code page and mode back; safe from the console control handler.
  static void restore();

 private:
  bool console_ = false;
  bool sequences_ = false;
};

// Whether the standard handle (STD_INPUT_HANDLE, ...) is a console.
bool isConsoleHandle(unsigned long standardHandle);

}  // namespace mosswick
