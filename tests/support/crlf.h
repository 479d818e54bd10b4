#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace mosswick::testing {

// Lines joined as a DOS text file, each ended by CR LF.
inline std::string crlf(std::initializer_list<std::string> lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The lines of a DOS text file, without their CR LF; a last line without one is dropped.
inline std::vector<std::string> crlfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(bytes.substr(at, end - at));
  }
  return lines;
}

}  // namespace mosswick::testing
