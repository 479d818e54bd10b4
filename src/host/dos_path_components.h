#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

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

// The host path of a DOS path by the rules both platforms keep: drive L: is rootOf(L), a path
// that begins with a separator is on drive C:, any other starts at the current directory; each
// name is joined on by `resolve`, and a directory on the way that `isDirectory` denies is
// kPathNotFound. "." stays and ".." goes back one directory, never above where the path
// starts: a path never leaves its drive, and ".." at the drive's root is a missing directory,
// kPathNotFound. The platforms differ in the roots and in how a name is found.
template <class RootOf, class Resolve, class IsDirectory>
std::string walkDosPath(std::string_view dosPath, RootOf rootOf, Resolve resolve,
                        IsDirectory isDirectory, Operation operation) {
  std::vector<std::string> walked{"."};
  if (hasDriveLetter(dosPath)) {
    walked.front() = rootOf(dosPath[0]);
    dosPath.remove_prefix(2);
  } else if (!dosPath.empty() && isSeparator(dosPath.front())) {
    walked.front() = rootOf('C');
  }
  if (!isDirectory(walked.front())) raiseError(kPathNotFound, operation);
  const std::vector<std::string_view> components = componentsOf(dosPath);
  for (size_t i = 0; i < components.size(); ++i) {
    if (components[i] == ".") continue;
    if (components[i] == "..") {
      if (walked.size() == 1) raiseError(kPathNotFound, operation);
      walked.pop_back();
      continue;
    }
    walked.push_back(resolve(walked.back(), components[i]));
    if (i + 1 < components.size() && !isDirectory(walked.back())) {
      raiseError(kPathNotFound, operation);
    }
  }
  return walked.back();
}

}  // namespace mosswick
