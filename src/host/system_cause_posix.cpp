#include <cstring>

#include "host/system_cause.h"

namespace mosswick {

std::string systemCause(unsigned long osError) {
  std::string words = std::strerror(static_cast<int>(osError));
  if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z') {
    words[0] = static_cast<char>(words[0] - 'A' + 'a');
  }
  return words;
}

}  // namespace mosswick
