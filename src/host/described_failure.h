#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/text.h"

namespace mosswick {

// The line of a refusal for the sysop: the DOS path, the host path it maps to where it maps,
// and why, in the system's words where the system gave them.
inline std::string describedFailure(const NumberedError& error, std::string_view dosPath,
                                    const std::string& hostPath) {
  const std::string cause =
      error.detail().empty() ? lowerFirst(errorMessage(error.code())) : error.detail();
  const std::string& host = error.hostPath().empty() ? hostPath : error.hostPath();
  return std::string(dosPath) + (host.empty() ? "" : " (" + host + ")") + ": " + cause;
}

// Runs the step, raising its refusal again with the line that describes it; the host path is
// read when the refusal comes, so a step may fill it in as it learns it.
template <class Step>
auto describingFailures(std::string_view dosPath, const std::string& hostPath, Step step) {
  try {
    return step();
  } catch (const NumberedError& error) {
    raiseAgain(error, describedFailure(error, dosPath, hostPath),
               error.hostPath().empty() ? hostPath : error.hostPath());
  } catch (const RunRefusal& refusal) {
    refuseAgain(refusal, describedFailure(refusal.error(), dosPath, hostPath));
  }
}

}  // namespace mosswick
