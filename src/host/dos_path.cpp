/*
 * Maps a DOS path to a host path string by choosing a base directory and then resolving one
 * component after another against the real directory listings. Each resolved component becomes the
 * directory in which the next is looked up, so the case found on disk carries through. Directories
 * on the way must exist, while the last name may be missing.
 */
#include "host/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "base/error.h"
#include "host/dos_path_components.h"

namespace mosswick {
namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  }
  return true;
}

bool isDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// lstat looks at the name itself, so a symbolic link whose target is gone still counts as present.
bool exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The entry of directory that matches name ignoring case, the first in byte order.
std::optional<std::string> caseInsensitiveMatch(const std::string& directory,
                                                std::string_view name) {
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view candidate = entry->d_name;
    // Keeping the smallest name makes the choice independent of listing order: for "Readme",
    // "README" wins over "readme", as 'E' sorts before 'e'.
    if (equalIgnoringCase(candidate, name) && (!best || candidate < *best)) {
      best = std::string(candidate);
    }
  }
  ::closedir(listing);
  return best;
}

std::string child(const std::string& directory, std::string_view name) {
  if (directory.empty() || directory.back() == '/') return directory + std::string(name);
  return directory + "/" + std::string(name);
}

std::string resolveComponent(const std::string& directory, std::string_view name) {
  std::string exact = child(directory, name);
  if (exists(exact)) return exact;
  if (auto match = caseInsensitiveMatch(directory, name)) return child(directory, *match);
  // A name found in neither way is kept as written, so a path for a file yet to be created can be
  // formed.
  return exact;
}

// The host directory that stands for a drive letter.
std::string driveRoot(char letter, const EnvironmentLookup& environment, Operation operation) {
  const char drive = upperAscii(letter);
  if (auto mapped = environment(std::string("MOSSWICK_DRIVE_") + drive)) return *mapped;
  if (drive == 'C') {
    if (auto home = environment("HOME")) return *home + "/.dosemu/drive_c";
  }
  raiseError(kDeviceUnavailable, operation);
}

}  // namespace

std::string hostPath(std::string_view dosPath, const EnvironmentLookup& environment,
                     Operation operation) {
  std::string base;
  if (hasDriveLetter(dosPath)) {
    base = driveRoot(dosPath[0], environment, operation);
    // Drops the letter and colon; "D:GAME" and "D:\GAME" therefore both start at the drive's base.
    dosPath.remove_prefix(2);
  } else if (!dosPath.empty() && isSeparator(dosPath.front())) {
    base = driveRoot('C', environment, operation);
  } else {
    base = ".";
  }
  if (!isDirectory(base)) raiseError(kPathNotFound, operation);

  const std::vector<std::string_view> components = componentsOf(dosPath);
  std::string path = base;
  for (size_t i = 0; i < components.size(); ++i) {
    path = resolveComponent(path, components[i]);
    // For "C:\SF\A.DAT" this tests SF but not A.DAT, whose absence is left to the caller.
    if (i + 1 < components.size() && !isDirectory(path)) {
      raiseError(kPathNotFound, operation);
    }
  }
  return path;
}

}  // namespace mosswick
