#pragma once

#include <string>
#include <string_view>

namespace mosswick {

// What a signal that ends the program (an interrupt, a hang-up, a kill) must not leave behind:
// the temporary files being written beside their targets, and a terminal in the status
// screen's colours with its cursor hidden.
class SignalCleanup {
 public:
  // Makes SIGINT, SIGTERM, SIGHUP and SIGQUIT clean up before they end the program, each only
  // when it was not ignored at start (under nohup a hang-up stays ignored). SIGPIPE and SIGXFSZ
  // are ignored, so that a closed standard output or a file size limit is a failed write
  // (the file size limit is then the disk full error) and not an end without a report.
  static void install();

  // A temporary file made from the pattern (its last six bytes XXXXXX), noted for removal
  // before any signal can come between its creation and the note; raises nothing.
  struct Temporary {
    int fd = -1;  // -1 when it could not be made; errno tells why
    int slot = -1;
  };
  static Temporary createTemporary(std::string& pattern);
  // Forgets a temporary file that was removed or moved over its target.
  static void forgetTemporary(int slot);

  // Notes that the terminal shows the status screen, so that a signal gives the terminal its
  // own colours and its cursor back.
  static void terminalInUse();
};

// The pattern of a temporary file for createTemporary, beside the target so that it can be moved
// over it: in the target's directory (the part before the last of the separators), its name
// after the mark, and six bytes to fill.
inline std::string temporaryPatternBeside(const std::string& target, const char* separators,
                                          std::string_view mark) {
  const size_t at = target.find_last_of(separators);
  if (at == std::string::npos) {
    return std::string(".") + separators[0] + std::string(mark) + target + ".mosswick-XXXXXX";
  }
  return target.substr(0, at + 1) + std::string(mark) + target.substr(at + 1) + ".mosswick-XXXXXX";
}

}  // namespace mosswick
