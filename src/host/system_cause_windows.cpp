#include <windows.h>

#include "base/text.h"
#include "host/system_cause.h"

namespace mosswick {

std::string systemCause(unsigned long osError) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, osError, MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text),
      0, nullptr);
  std::string words = length == 0 ? "error " + std::to_string(osError) : std::string(text, length);
  ::LocalFree(text);
  // The system's message is a sentence with its line end: the line to the sysop goes on.
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' ||
                            words.back() == '.')) {
    words.pop_back();
  }
  return lowerFirst(words);
}

}  // namespace mosswick
