#pragma once

#include <string>

#include "base/error.h"

namespace mosswick {

// The operating system's own words for an error number (errno on POSIX, a Windows error code
// on Windows), as the end of a line to the sysop: "permission denied".
std::string systemCause(unsigned long osError);

// Raises the numbered error with the system's words for the error number that caused it.
[[noreturn]] inline void raiseSystemError(int code, Operation operation, unsigned long osError) {
  raiseError(code, operation, systemCause(osError));
}

}  // namespace mosswick
