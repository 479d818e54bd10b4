#pragma once

#include <string>

#include "base/error.h"

namespace mosswick {

// The module name shown by the fatal error report.
inline constexpr const char* kModuleName = "MOSSWICK";

// The lines of the fatal error report for an error that no phase handles: a line end, the
// message with its module and address, a line end.
std::string fatalReportText(const NumberedError& error);

// What the report adds when the program runs on the console.
inline constexpr const char* kReturnToSystem = "\r\nHit any key to return to system";

}  // namespace mosswick
