#pragma once

#include <string_view>
#include <vector>

namespace mosswick {

// The pieces of a DOS path that the POSIX and the Windows mapping read alike.

inline char upperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// "\" and "/" both separate.
inline bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// Whether the path begins with a drive letter and a colon.
inline bool hasDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && upperAscii(path[0]) >= 'A' &&
         upperAscii(path[0]) <= 'Z';
}

// The names between the separators; two separators in a row count as one.
inline std::vector<std::string_view> componentsOf(std::string_view path) {
  std::vector<std::string_view> components;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || isSeparator(path[i])) {
      if (i > start) components.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return components;
}

}  // namespace mosswick
