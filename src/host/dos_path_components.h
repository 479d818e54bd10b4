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

// What a sysop sets to name the folder of a drive.
inline std::string driveVariable(char letter) {
  return std::string("MOSSWICK_DRIVE_") + upperAscii(letter);
}

// The host path of a DOS path by the rules both platforms keep: drive L: is rootOf(L), a path
// that begins with a separator is on drive C:, any other starts at the current directory; each
// name is joined on by `resolve`, and a directory on the way that `isDirectory` denies is
// kPathNotFound. "." stays and ".." goes back one directory, never above where the path
// starts: a path never leaves its drive, and ".." at the drive's root is a missing directory,
// kPathNotFound. The platforms differ in the roots and in how a name is found. A refusal says
// why, and names the host path that the DOS path would have.
template <class RootOf, class Resolve, class IsDirectory>
std::string walkDosPath(std::string_view dosPath, RootOf rootOf, Resolve resolve,
                        IsDirectory isDirectory, Operation operation) {
  std::vector<std::string> walked{"."};
  char letter = 0;
  if (hasDriveLetter(dosPath)) {
    letter = upperAscii(dosPath[0]);
    dosPath.remove_prefix(2);
  } else if (!dosPath.empty() && isSeparator(dosPath.front())) {
    letter = 'C';
  }
  if (letter != 0) walked.front() = rootOf(letter);
  const std::vector<std::string_view> components = componentsOf(dosPath);
  // The host path as written from component `from` on, for the message of a refusal there.
  const auto refuse = [&](size_t from, const std::string& why) {
    std::string path = walked.back();
    for (size_t i = from; i < components.size(); ++i) path = resolve(path, components[i]);
    raiseError(kPathNotFound, operation, why, path);
  };
  if (!isDirectory(walked.front())) {
    if (letter == 0) refuse(0, "the current directory is gone");
    refuse(0, std::string("drive ") + letter + ": is " + walked.front() +
                  ", which is not a directory; set " + driveVariable(letter) +
                  " to the folder of the board's drive " + letter + ":");
  }
  for (size_t i = 0; i < components.size(); ++i) {
    if (components[i] == ".") continue;
    if (components[i] == "..") {
      if (walked.size() == 1) refuse(i + 1, "\"..\" climbs above the root of the drive");
      walked.pop_back();
      continue;
    }
    walked.push_back(resolve(walked.back(), components[i]));
    if (i + 1 < components.size() && !isDirectory(walked.back())) {
      refuse(i + 1, "there is no directory " + walked.back());
    }
  }
  return walked.back();
}

}  // namespace mosswick
