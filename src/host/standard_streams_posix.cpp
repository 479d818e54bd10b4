#include <unistd.h>

#include <cstdio>

#include "host/standard_streams.h"

namespace mosswick {

bool isTerminal(int stream) {
  return ::isatty(stream) != 0;
}

// A POSIX terminal takes the bytes as they are; what was written reaches it before the end.
StandardStreams::StandardStreams() = default;

StandardStreams::~StandardStreams() {
  std::fflush(stdout);
}

}  // namespace mosswick
