/*
 * Turns an errno value into strerror's text, passed through lowerFirst.
 */
#include <cstring>

#include "base/text.h"
#include "host/system_cause.h"

namespace mosswick {

std::string systemCause(unsigned long osError) {
  std::string words = std::strerror(static_cast<int>(osError));
  return lowerFirst(words);
}

}  // namespace mosswick
