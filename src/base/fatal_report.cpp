/*
 * Formats an error as report text, with its code and operation as the two hexadecimal halves of
 * the address.
 */
#include "base/fatal_report.h"

#include <cstdio>

namespace mosswick {

std::string fatalReportText(const NumberedError& error) {
  char address[16];
  // Error 53 from kOpenInput gives "0035:0201".
  std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(error.code()),
                static_cast<unsigned>(error.operation()));
  std::string text = "\r\n";
  text += errorMessage(error.code());
  text += " in line No line number in module ";
  text += kModuleName;
  text += " at address ";
  text += address;
  text += "\r\n";
  return text;
}

}  // namespace mosswick
