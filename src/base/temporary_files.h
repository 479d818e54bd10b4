#pragma once

#include <string>

namespace mosswick {

// The temporary files being written beside their targets, so that a signal that ends the
// program (an interrupt, a hang-up, a kill) removes them too and leaves no file behind.
class TemporaryFiles {
 public:
  // Notes a temporary file; gives the slot to forget it by, or -1 when every slot is taken.
  static int remember(const std::string& path);
  static void forget(int slot);
  // Makes SIGINT, SIGTERM, SIGHUP and SIGQUIT remove the noted files before they end the program.
  static void removeOnSignals();
};

}  // namespace mosswick
