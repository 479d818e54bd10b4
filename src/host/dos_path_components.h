#pragma once

#include <optional>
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

// An empty setting of a drive's folder names no folder: taken as a relative path it would be
// the current directory, whatever that holds.
[[noreturn]] inline void refuseEmptyMapping(char drive, Operation operation) {
  raiseError(
      kDeviceUnavailable, operation,
      driveVariable(drive) + " is empty; set it to the folder of the board's drive " + drive + ":");
}

// Where a DOS path leads: the folder its last name is in, and that name as the host has it;
// the name is empty when the path ends at a folder ("C:\\", "C:\\SF\\..", "C:\\SF\\").
template <class Place>
struct DosPlace {
  Place folder;
  std::string name;
};

// Walks a DOS path by the rules both platforms keep: drive L: is walker.rootOf(L), a path that
// begins with a separator is on drive C:, any other starts at the current directory
// (walker.rootOf(0)); the root is opened by walker.openRoot and each folder on the way by
// walker.enter, either giving nothing where there is no directory to enter, which is
// kPathNotFound. "." stays and ".." goes back one directory, never above where the path
// starts: a path never leaves its drive, and ".." at the drive's root is a missing directory,
// kPathNotFound, with walker.unmappedHint for a folder missing from a drive's root. The last
// name is found by walker.nameIn. The platforms differ in the roots,
// in how a name is found and in what a place holds. A refusal, the walk's own or the walker's,
// says why and names the host path that the DOS path would have (walker.pathIn joins a name
// as written, walker.pathOf gives a place's path).
template <class Walker>
auto walkDosPath(std::string_view dosPath, Walker& walker, Operation operation)
    -> DosPlace<typename decltype(walker.openRoot(std::string()))::value_type> {
  using Place = typename decltype(walker.openRoot(std::string()))::value_type;
  char letter = 0;
  if (hasDriveLetter(dosPath)) {
    letter = upperAscii(dosPath[0]);
    dosPath.remove_prefix(2);
  } else if (!dosPath.empty() && isSeparator(dosPath.front())) {
    letter = 'C';
  }
  const std::string root = walker.rootOf(letter);
  const std::vector<std::string_view> components = componentsOf(dosPath);
  // A path that ends in a separator names its last folder, and no file in it.
  const bool endsAtFolder = !dosPath.empty() && isSeparator(dosPath.back());
  // The host path as written from component `from` on, after the path `reached`.
  const auto pathFrom = [&](std::string path, size_t from) {
    for (size_t i = from; i < components.size(); ++i) path = walker.pathIn(path, components[i]);
    return path;
  };
  const auto refuse = [&](const std::string& reached, size_t from, const std::string& why) {
    raiseError(kPathNotFound, operation, why, pathFrom(reached, from));
  };
  // A refusal of the walker's own gets the path too, where it gave none.
  const auto step = [&](const std::string& reached, size_t from, auto open) {
    try {
      return open();
    } catch (const NumberedError& error) {
      if (!error.hostPath().empty()) throw;
      raiseAgain(error, error.detail(), pathFrom(reached, from));
    } catch (const RunRefusal& refusal) {
      if (!refusal.error().hostPath().empty()) throw;
      refuseAgain(refusal, refusal.error().detail(), pathFrom(reached, from));
    }
  };
  std::vector<Place> walked;
  {
    auto opened = step(root, 0, [&] { return walker.openRoot(root); });
    if (!opened) {
      if (letter == 0) refuse(root, 0, "the current directory is gone");
      refuse(root, 0,
             std::string("drive ") + letter + ": is " + root + ", which is not a directory; set " +
                 driveVariable(letter) + " to the folder of the board's drive " + letter + ":");
    }
    walked.push_back(std::move(*opened));
  }
  DosPlace<Place> place{};
  for (size_t i = 0; i < components.size(); ++i) {
    const std::string_view component = components[i];
    const bool last = i + 1 == components.size() && !endsAtFolder;
    if (component == ".") continue;
    if (component == "..") {
      if (walked.size() == 1) {
        refuse(walker.pathOf(walked.back()), i + 1, "\"..\" climbs above the root of the drive");
      }
      walked.pop_back();
      continue;
    }
    const std::string reached = walker.pathOf(walked.back());
    if (last) {
      place.name = step(reached, i, [&] { return walker.nameIn(walked.back(), component); });
      break;
    }
    auto entered = step(reached, i, [&] { return walker.enter(walked.back(), component); });
    if (!entered) {
      const std::string failed = walker.pathIn(reached, walker.nameIn(walked.back(), component));
      // A folder missing from a drive's root may be a drive that wants its mapping.
      std::string why = "there is no directory " + failed;
      if (walked.size() == 1 && letter != 0) why += walker.unmappedHint(letter);
      refuse(failed, i + 1, why);
    }
    walked.push_back(std::move(*entered));
  }
  place.folder = std::move(walked.back());
  return place;
}

}  // namespace mosswick
